/*
 * Holds the operator's names for modules, channels and positions in two forms: m_lines, the file's
 * text line by line, and m_entries, the names by selector for lookup. parse() fills both and
 * edit() changes both, so they have to be kept in step; save() writes m_lines only, and
 * adoptModuleNames() adds to m_entries only. Lookups walk from the narrowest selector that fits a
 * module to the widest and stop at the first name found. The label methods fall back to the id or
 * the bare number when there is none.
 */
#include "rules/sitenames.h"

#include "protocol/networks.h"
#include "protocol/settingsformat.h"

#include <algorithm>

namespace kx {

namespace {

// Control characters would break a CSV row, a tooltip or an MQTT topic; a name is one line.
bool printable(const QString &name)
{
    // An empty name passes, so the setters can hand it on to edit(), where it means removal.
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// A header without its closing bracket counts too, so edit() leaves the previous section there
// just as parseIniLines() does.
bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(u'[');
}

// Has to agree with what parseIniLines() takes as an entry, including the key before "=", or
// edit() would work on other lines than the ones that were read.
bool isEntryLine(const QString &trimmed)
{
    return !trimmed.isEmpty() && !trimmed.startsWith(u'#') && !trimmed.startsWith(u';') &&
           !isSectionLine(trimmed) && trimmed.indexOf(u'=') > 0;
}

} // namespace

std::optional<ModuleSelector> ModuleSelector::fromSection(const QString &section)
{
    const QStringList words = section.split(u' ', Qt::SkipEmptyParts);
    if (words.size() == 1 && words[0].compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return ModuleSelector{};
    if (words.isEmpty() || words[0].compare(QLatin1String("module"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (words.size() == 3 && words[1].compare(QLatin1String("address"), Qt::CaseInsensitive) == 0) {
        if (const auto a = strictNumber(words[2], 0, 255))
            return ModuleSelector{std::nullopt, *a};
        return std::nullopt;
    }
    if (words.size() != 2)
        return std::nullopt;
    if (const auto m = ModuleId::fromKey(words[1]))
        return of(*m);
    if (const auto ip = parseIpv4(words[1]))
        return ModuleSelector{*ip, std::nullopt};
    return std::nullopt;
}

// Gives one spelling per selector, which fromSection() reads back. parse() relies on that to find
// repeats under headers that differ only in blanks or letter case, and edit() writes it as a new
// header.
QString ModuleSelector::section() const
{
    if (ipv4 && address)
        return QStringLiteral("module ") + ModuleId{*ipv4, *address}.key();
    if (ipv4)
        return QStringLiteral("module ") + ipv4Text(*ipv4);
    if (address)
        return QStringLiteral("module address %1").arg(*address);
    return QStringLiteral("default");
}

size_t qHash(const ModuleSelector &s, size_t seed)
{
    return qHashMulti(seed, s.ipv4.has_value(), s.ipv4.value_or(0), s.address.value_or(-1));
}

// The spelling edit() writes to the file. parseKey() has to read each form back as the same key,
// or a later edit would not find its own line.
QString SiteNames::Key::text() const
{
    switch (kind) {
    case Kind::Name:
        return QStringLiteral("name");
    case Kind::Channel:
        return QStringLiteral("channel %1").arg(channel);
    case Kind::Position:
        return QStringLiteral("position %1").arg(position);
    case Kind::ChannelPosition:
        return QStringLiteral("channel %1 position %2").arg(channel).arg(position);
    }
    return {};
}

// Words may be in any letter case and have several blanks between them. On failure the reason goes
// to *why; edit() passes null there because it only wants to compare keys.
std::optional<SiteNames::Key> SiteNames::parseKey(const QString &key, QString *why)
{
    const QStringList w = key.split(u' ', Qt::SkipEmptyParts);
    auto word = [&](int i, const char *text) {
        return i < w.size() && w[i].compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    // Reads w[i] without a bounds check, so the number of words has to be tested before each call.
    auto number = [&](int i, int max, const char *what) -> std::optional<int> {
        const auto n = strictNumber(w[i], 1, max);
        if (!n && why)
            *why = tr("%1须为1到%2的整数：%3").arg(tr(what)).arg(max).arg(w[i]);
        return n;
    };
    if (w.size() == 1 && word(0, "name"))
        return Key{};
    if (w.size() == 2 && word(0, "channel")) {
        if (const auto c = number(1, kNamesMaxChannel, QT_TRANSLATE_NOOP("kx::SiteNames", "通道号")))
            return Key{Key::Kind::Channel, *c, 0};
        return std::nullopt;
    }
    if (w.size() == 2 && word(0, "position")) {
        if (const auto p = number(1, kNamesMaxPosition, QT_TRANSLATE_NOOP("kx::SiteNames", "位置号")))
            return Key{Key::Kind::Position, 0, *p};
        return std::nullopt;
    }
    if (w.size() == 4 && word(0, "channel") && word(2, "position")) {
        // The position is read only after a good channel, so *why keeps the message about the
        // first wrong number.
        const auto c = number(1, kNamesMaxChannel, QT_TRANSLATE_NOOP("kx::SiteNames", "通道号"));
        const auto p =
            c ? number(3, kNamesMaxPosition, QT_TRANSLATE_NOOP("kx::SiteNames", "位置号")) : std::nullopt;
        if (c && p)
            return Key{Key::Kind::ChannelPosition, *c, *p};
        return std::nullopt;
    }
    if (why)
        *why = tr("未知的键“%1”（可用：name、channel N、position N、channel N position M）").arg(key);
    return std::nullopt;
}

void SiteNames::store(const ModuleSelector &s, const Key &k, const QString &value)
{
    // An empty value removes the name. find() is used here because operator[] would create an
    // entry just to take something out of it.
    if (value.isEmpty()) {
        auto it = m_entries.find(s);
        if (it == m_entries.end())
            return;
        Entry &e = *it;
        switch (k.kind) {
        case Key::Kind::Name:
            e.name.clear();
            break;
        case Key::Kind::Channel:
            e.channels.remove(k.channel);
            break;
        case Key::Kind::Position:
            e.positions.remove(k.position);
            break;
        case Key::Kind::ChannelPosition:
            // Channel and position are packed into one int: channel 2, position 5 is 2005. The
            // pairs stay distinct while positions are below 1000, and positionName() and
            // positionSource() have to pack them the same way.
            e.channelPositions.remove(k.channel * 1000 + k.position);
            break;
        }
        // An entry that holds no names is dropped, so chain() does not return empty ones. The
        // reference e is dead after the erase.
        if (e.name.isEmpty() && e.channels.isEmpty() && e.positions.isEmpty() && e.channelPositions.isEmpty())
            m_entries.erase(it);
        return;
    }
    Entry &e = m_entries[s];
    switch (k.kind) {
    case Key::Kind::Name:
        e.name = value;
        break;
    case Key::Kind::Channel:
        e.channels.insert(k.channel, value);
        break;
    case Key::Kind::Position:
        e.positions.insert(k.position, value);
        break;
    case Key::Kind::ChannelPosition:
        e.channelPositions.insert(k.channel * 1000 + k.position, value);
        break;
    }
}

SiteNames SiteNames::parse(const QString &text, QList<FileProblem> *problems)
{
    SiteNames n;
    // All lines are kept, also comments and those reported as problems, so that saving gives them
    // back to the operator.
    n.m_lines = iniTextLines(text);
    QList<FileProblem> found;
    const QList<IniEntry> entries = parseIniLines(text, &found);
    // Where each (section, key) and each module name was first given, to report a second one.
    QHash<QString, int> seen;
    // Maps a module name to the section that gave it and the line.
    QHash<QString, std::pair<QString, int>> nameOwner;
    QHash<int, bool> badSections;
    for (const IniEntry &e : entries) {
        if (e.sectionLine == 0) {
            found.append({e.line, tr("在任何节之前（应在[module …]或[default]之下）")});
            continue;
        }
        const auto sel = ModuleSelector::fromSection(e.section);
        if (!sel) {
            // Reported once at the header's line, however many entries stand under it.
            if (!badSections.contains(e.sectionLine)) {
                badSections.insert(e.sectionLine, true);
                const QStringList sections{tr("[module IP-地址]"), QStringLiteral("[module IP]"),
                                           QStringLiteral("[module address N]"), QStringLiteral("[default]")};
                const QString why = tr("未知的节“[%1]”（可用：%2），本节未读");
                found.append({e.sectionLine,
                              why.arg(e.section, sections.join(tr("、", "between the items of a list")))});
            }
            continue;
        }
        QString why;
        const auto key = parseKey(e.key, &why);
        if (!key) {
            found.append({e.line, why});
            continue;
        }
        if (e.value.isEmpty()) {
            found.append({e.line, tr("“%1”的名称为空").arg(e.key)});
            continue;
        }
        if (!printable(e.value)) {
            found.append({e.line, tr("名称中有控制字符")});
            continue;
        }
        // moduleName() ends its search at the default entry, so a name there would be given to
        // every module without one of its own.
        if (key->kind == Key::Kind::Name && sel->section() == QLatin1String("default")) {
            found.append({e.line, tr("[default]不能有name：模块名称在[module …]节中给出")});
            continue;
        }
        const QString id = sel->section() + u'\n' + key->text();
        if (const auto before = seen.constFind(id); before != seen.constEnd())
            found.append({e.line, tr("“%1”在第%2行已给出，取本行").arg(key->text()).arg(*before)});
        seen.insert(id, e.line);
        if (key->kind == Key::Kind::Name) {
            const auto owner = nameOwner.constFind(e.value);
            // A name shared by two sections is only reported; it is still stored for both. The
            // first owner stays in the table, so a third section is also measured against it.
            if (owner != nameOwner.constEnd() && owner->first != sel->section())
                found.append({e.line, tr("名称“%1”在第%2行已用于[%3]，两个模块同名无法区分")
                                          .arg(e.value, QString::number(owner->second), owner->first)});
            else
                nameOwner.insert(e.value, {sel->section(), e.line});
        }
        n.store(*sel, *key, e.value);
    }
    std::sort(found.begin(), found.end(),
              [](const FileProblem &a, const FileProblem &b) { return a.line < b.line; });
    if (problems)
        *problems = found;
    return n;
}

std::optional<SiteNames> SiteNames::load(const QString &path, QList<FileProblem> *problems, QString *error,
                                         bool followLinks)
{
    // Cleared before reading, because a failed read returns without parse().
    if (problems)
        problems->clear();
    const std::optional<QString> text = readIniFile(path, followLinks, error);
    if (!text)
        return std::nullopt;
    return parse(*text, problems);
}

QString SiteNames::text() const
{
    // Line ends were taken off by iniTextLines(), so a file that came with CRLF is written back
    // with LF alone.
    QString out;
    for (const QString &l : m_lines)
        out += l + u'\n';
    return out;
}

bool SiteNames::save(const QString &path, QString *error) const
{
    return writeSettingsBytes(path, text().toUtf8(), error);
}

void SiteNames::edit(const ModuleSelector &s, const Key &k, const QString &value)
{
    store(s, k, value);
    // Replace the entry's line where it stands (a second one of the same key goes), so the
    // operator's comments and order survive an edit from the tool.
    std::optional<ModuleSelector> current;
    // The last header or entry of the section, where a new line would follow. Blank lines and
    // comments do not move it, so a new entry goes in before the blank lines that close a section.
    qsizetype lastOfSection = -1;
    bool done = false;
    // The index is not advanced here because removeAt() brings the next line to the same position.
    for (qsizetype i = 0; i < m_lines.size();) {
        const QString t = m_lines[i].trimmed();
        if (isSectionLine(t)) {
            // Headers are read the way parseIniLines() reads them. A header that cannot be read
            // leaves current empty, which equals no selector, so the lines under it are left
            // alone.
            current = t.endsWith(u']') ? ModuleSelector::fromSection(t.mid(1, t.size() - 2).trimmed())
                                       : std::nullopt;
            if (current == s)
                lastOfSection = i;
        } else if (current == s && !t.isEmpty()) {
            if (isEntryLine(t)) {
                // Keys are compared after parsing, so a line spelled "Channel  2" is found for
                // channel 2. An unreadable key gives nullopt and does not match.
                if (parseKey(t.left(t.indexOf(u'=')).trimmed(), nullptr) == k) {
                    // The first match is rewritten and later ones are removed; an empty value
                    // removes them all. Setting channel 2 to C where the section has "channel 2=A"
                    // and "channel 2=B" leaves one line "channel 2=C" in the place of the first.
                    if (done || value.isEmpty()) {
                        m_lines.removeAt(i);
                        continue;
                    }
                    m_lines[i] = k.text() + u'=' + value;
                    done = true;
                }
                lastOfSection = i;
            }
        }
        ++i;
    }
    // Either the line was replaced or the name was to be removed; in both cases nothing is left to
    // add.
    if (done || value.isEmpty())
        return;
    if (lastOfSection >= 0) {
        m_lines.insert(lastOfSection + 1, k.text() + u'=' + value);
        return;
    }
    // Puts a blank line between the existing text and the new section, unless there is one already
    // or the file is empty.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines.append(QString());
    m_lines.append(u'[' + s.section() + u']');
    m_lines.append(k.text() + u'=' + value);
}

void SiteNames::setModuleName(const ModuleSelector &s, const QString &name)
{
    // The default section can hold no module name, the same rule parse() applies. The name is
    // tested before it is trimmed, so a tab at its end is refused and not cut off.
    if (s == ModuleSelector{} || !printable(name))
        return;
    edit(s, Key{}, name.trimmed());
}

void SiteNames::setChannelName(const ModuleSelector &s, int channel, const QString &name)
{
    if (channel < 1 || channel > kNamesMaxChannel || !printable(name))
        return;
    edit(s, Key{Key::Kind::Channel, channel, 0}, name.trimmed());
}

void SiteNames::setPositionName(const ModuleSelector &s, int channel, int position, const QString &name)
{
    // Channel 0 is allowed here, unlike in setChannelName(): it stands for the position on any
    // channel.
    if (channel < 0 || channel > kNamesMaxChannel || position < 1 || position > kNamesMaxPosition ||
        !printable(name))
        return;
    edit(s,
         channel == 0 ? Key{Key::Kind::Position, 0, position}
                      : Key{Key::Kind::ChannelPosition, channel, position},
         name.trimmed());
}

// Takes module names by id from elsewhere and returns the keys it did not take: those that are no
// id and those whose module already has a different name of its own. A name that matches the
// present one is not counted as refused.
QStringList SiteNames::adoptModuleNames(const QHash<QString, QString> &byKey)
{
    QStringList refused;
    for (auto it = byKey.constBegin(); it != byKey.constEnd(); ++it) {
        const auto m = ModuleId::fromKey(it.key());
        if (!m) {
            refused << it.key();
            continue;
        }
        // Only the entry for this exact module counts. A name from a wider section does not stop
        // the adoption, and the adopted one then goes before it in lookups.
        const auto own = m_entries.constFind(ModuleSelector::of(*m));
        if (own != m_entries.constEnd() && !own->name.isEmpty()) {
            if (own->name != it.value())
                refused << it.key();
            continue;
        }
        // Kept beside the file's entries, not written into it: save() leaves the bridge's names out.
        store(ModuleSelector::of(*m), Key{}, it.value());
    }
    // A QHash has no fixed order, so the list is sorted to give the same result each time.
    refused.sort();
    return refused;
}

// Returns the entries that apply to a module, narrowest first: IP and address, IP alone, address
// alone, default. The pointers lead into m_entries and hold only until it is next changed.
QList<const SiteNames::Entry *> SiteNames::chain(const ModuleId &m) const
{
    QList<const Entry *> out;
    for (const ModuleSelector &s : {ModuleSelector{m.ipv4, m.address}, ModuleSelector{m.ipv4, std::nullopt},
                                    ModuleSelector{std::nullopt, m.address}, ModuleSelector{}}) {
        const auto it = m_entries.constFind(s);
        if (it != m_entries.constEnd())
            out.append(&*it);
    }
    return out;
}

QString SiteNames::moduleName(const ModuleId &m) const
{
    for (const Entry *e : chain(m)) {
        // An entry may exist for its channel or position names alone, so an empty name sends the
        // search on to the next wider one.
        if (!e->name.isEmpty())
            return e->name;
    }
    return {};
}

QString SiteNames::channelName(const ModuleId &m, int channel) const
{
    for (const Entry *e : chain(m)) {
        if (const auto it = e->channels.constFind(channel); it != e->channels.constEnd())
            return *it;
    }
    return {};
}

// Within one entry a name for the channel and position goes before one for the position alone, but
// a narrower entry goes before both kinds in a wider one. With "position 5=A" under the module's
// IP and "channel 2 position 5=B" under [default], channel 2 position 5 is A.
QString SiteNames::positionName(const ModuleId &m, int channel, int position) const
{
    for (const Entry *e : chain(m)) {
        if (const auto it = e->channelPositions.constFind(channel * 1000 + position);
            it != e->channelPositions.constEnd())
            return *it;
        if (const auto it = e->positions.constFind(position); it != e->positions.constEnd())
            return *it;
    }
    return {};
}

// Tells which selector positionName() takes its answer from, or nullopt when there is no name. The
// order of selectors has to stay the same as in chain(), or the two would disagree.
std::optional<ModuleSelector> SiteNames::positionSource(const ModuleId &m, int channel, int position) const
{
    for (const ModuleSelector &s : {ModuleSelector{m.ipv4, m.address}, ModuleSelector{m.ipv4, std::nullopt},
                                    ModuleSelector{std::nullopt, m.address}, ModuleSelector{}}) {
        const auto it = m_entries.constFind(s);
        if (it != m_entries.constEnd() &&
            (it->channelPositions.contains(channel * 1000 + position) || it->positions.contains(position)))
            return s;
    }
    return std::nullopt;
}

QString SiteNames::moduleLabel(const ModuleId &m) const
{
    const QString n = moduleName(m);
    return n.isEmpty() ? m.key() : n;
}

// The number stays in front of the name, so channel 2 named "north" reads "2 north" and channels
// with equal names can still be told apart.
QString SiteNames::channelLabel(const ModuleId &m, int channel) const
{
    const QString n = channelName(m, channel);
    return n.isEmpty() ? QString::number(channel) : QString::number(channel) + u' ' + n;
}

QString SiteNames::positionLabel(const ModuleId &m, int channel, int position) const
{
    const QString n = positionName(m, channel, position);
    return n.isEmpty() ? QString::number(position) : QString::number(position) + u' ' + n;
}

} // namespace kx
