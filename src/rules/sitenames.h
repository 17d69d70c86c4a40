#pragma once
// The names and places of a site: a name per module ("3号仓"), per channel, the cable ("东1缆"),
// and labels for positions, the layer or depth ("第5层", "2.5m"). One file, names.ini in the
// settings directory, shared by the tool and kx90n-bridge; its form is in docs/names.md.
//
//   [module 192.168.1.20-1]      the module at that IP with that device address
//   [module 192.168.1.20]        any device address at that IP
//   [module address 3]           device address 3 at any IP
//   [default]                    every module
//   name=3号仓
//   channel 2=东1缆
//   position 5=第5层             position 5 of every channel
//   channel 2 position 5=2.5m
//
// A lookup takes the most specific section that says something: IP and address, then IP, then
// address, then [default]; within one, a channel's own position label before the shared one.

#include "rules/inifile.h"
#include "rules/moduleid.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kx {

inline const QString kNamesFile = QStringLiteral("names.ini");
inline constexpr int kNamesMaxChannel = 10;
inline constexpr int kNamesMaxPosition = 160;

struct ModuleSelector {
    std::optional<quint32> ipv4;
    std::optional<int> address;

    static ModuleSelector of(const ModuleId &m) { return {m.ipv4, m.address}; }
    // "module 192.168.1.20-1", "module 192.168.1.20", "module address 3", "default".
    static std::optional<ModuleSelector> fromSection(const QString &section);
    QString section() const;
    bool operator==(const ModuleSelector &) const = default;
};
size_t qHash(const ModuleSelector &s, size_t seed = 0);

class SiteNames {
    Q_DECLARE_TR_FUNCTIONS(kx::SiteNames)

public:
    // Everything the text names; lines that cannot be taken are problems, the rest is read.
    static SiteNames parse(const QString &text, QList<FileProblem> *problems = nullptr);
    // A missing file is a site without names. A file that cannot be read gives nothing, with the
    // reason (naming the file) in *error. A file that is a link is read only with followLinks
    // (the bridge names its files in its INI; the tool's own settings directory refuses links).
    static std::optional<SiteNames> load(const QString &path, QList<FileProblem> *problems = nullptr,
                                         QString *error = nullptr, bool followLinks = false);
    // Writes text() through QSaveFile. A link is refused.
    bool save(const QString &path, QString *error = nullptr) const;
    // The file as read, with the edits made since in place: comments, order and blank lines stay.
    QString text() const;

    // Empty where nothing names it.
    QString moduleName(const ModuleId &m) const;
    QString channelName(const ModuleId &m, int channel) const;
    QString positionName(const ModuleId &m, int channel, int position) const;
    // The section that gives positionName(m, channel, position); channel 0 asks for the label
    // shared by every channel. Empty where nothing names it.
    std::optional<ModuleSelector> positionSource(const ModuleId &m, int channel, int position) const;
    // For showing: the name, else what the module is known by without one.
    QString moduleLabel(const ModuleId &m) const; // "3号仓", else "192.168.1.20-1"
    // The number with the name beside it: "2 东1缆", else "2".
    QString channelLabel(const ModuleId &m, int channel) const;
    QString positionLabel(const ModuleId &m, int channel, int position) const;

    // Edits; an empty name removes the entry. Numbers outside 1..10 (channels) and 1..160
    // (positions) are ignored. setPositionName with channel 0 labels the position on every
    // channel.
    void setModuleName(const ModuleSelector &s, const QString &name);
    void setChannelName(const ModuleSelector &s, int channel, const QString &name);
    void setPositionName(const ModuleSelector &s, int channel, int position, const QString &name);

    // kx90n-bridge's "[names] IP-ADDRESS=NAME": each is taken for a module the file does not
    // name at that IP and address. Returns the keys the file names otherwise (the file's name
    // stays) and the keys that are not "IP-ADDRESS".
    QStringList adoptModuleNames(const QHash<QString, QString> &byKey);

    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    struct Entry {
        QString name;
        QHash<int, QString> channels;
        QHash<int, QString> positions;        // every channel
        QHash<int, QString> channelPositions; // channel * 1000 + position
    };
    struct Key {
        enum class Kind { Name, Channel, Position, ChannelPosition } kind = Kind::Name;
        int channel = 0;
        int position = 0;
        QString text() const;
        bool operator==(const Key &) const = default;
    };
    static std::optional<Key> parseKey(const QString &key, QString *why);
    void store(const ModuleSelector &s, const Key &k, const QString &value);
    void edit(const ModuleSelector &s, const Key &k, const QString &value);
    // The entries that apply to a module, most specific first.
    QList<const Entry *> chain(const ModuleId &m) const;

    QHash<ModuleSelector, Entry> m_entries;
    QStringList m_lines;
};

} // namespace kx
