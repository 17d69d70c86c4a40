#pragma once
// The text form shared by every settings and list file: fields separated by commas or line
// ends, texts in double quotes, numbers in decimal, one record per line ending CR LF.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kx {

struct SettingsField {
    QString text;
    bool quoted = false; // written as a text in double quotes

    static SettingsField textField(const QString &t) { return {t, true}; }
    static SettingsField number(qint64 n) { return {QString::number(n), false}; }
    bool operator==(const SettingsField &) const = default;
};

using SettingsRecord = QList<SettingsField>;

// A settings file is read only up to this size; a larger one is not read at all.
inline constexpr qint64 kSettingsFileMaxBytes = 1024 * 1024;

// How the bytes of a file decode as a whole. Undecodable: neither UTF-8 nor GB18030 (say one
// Latin-1 byte among UTF-8 records); each field is then decoded by itself, and such a file is
// never rewritten, since writing it back could only garble what it holds.
enum class SettingsEncoding { Utf8, Gb18030, Undecodable };

// Where a field stands in the bytes it was read from: from its first byte to its last (the quotes
// of a text included, blanks around it not). Replacing that range changes this field and leaves
// every other byte of the file as it was.
struct ByteSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool operator==(const ByteSpan &) const = default;
};

struct ParsedSettings {
    SettingsEncoding encoding = SettingsEncoding::Utf8;
    QList<SettingsField> fields;
    QList<ByteSpan> spans;       // one per field
    bool openQuoteAtEnd = false; // the last text has no closing quote and runs to the end
};

// Bytes of a file as text: UTF-8 when valid (a BOM is dropped), otherwise GB18030, otherwise
// Latin-1.
// Where the bytes are valid UTF-8 and GB18030 both, the decoding whose text holds only ASCII and
// CJK characters and punctuation (isPlainSettingsText) is taken; UTF-8 when both or neither do,
// and always after a UTF-8 byte order mark.
QString decodeSettingsText(const QByteArray &bytes);
bool isPlainSettingsText(const QString &text);
SettingsEncoding settingsEncoding(const QByteArray &bytes);

// All fields of a file in order. Blanks before a field are skipped; a quoted field runs to
// the next double quote; any other field runs to the next comma or line end and loses its
// trailing blanks. Lines holding nothing but blanks carry no field. The separators are ASCII
// bytes that never occur inside a UTF-8 or GB18030 character, so the fields are found in the
// bytes and each is decoded on its own.
ParsedSettings parseSettingsBytes(const QByteArray &bytes);
QList<SettingsField> parseSettingsFields(const QByteArray &bytes);

// A field that is a whole decimal number (an optional sign, then digits only) in the 16-bit
// signed range. Anything else in it, a NUL or a letter after the digits included, refuses it.
std::optional<qint16> fieldInt16(const SettingsField &field);

// One record as a line: fields joined by commas, texts quoted, CR LF at the end; the texts in
// UTF-8 or, for a file read as GB18030, in GB18030.
QByteArray formatSettingsRecord(const SettingsRecord &record,
                                SettingsEncoding encoding = SettingsEncoding::Utf8);

enum class LinkPolicy {
    Refuse, // a settings file that is a symbolic link is neither read nor written
    Follow, // a file the operator chose in a dialog
};

struct BoundedRead {
    enum class Status { Ok, Missing, Unreadable, Link, TooLarge };
    Status status = Status::Missing;
    QByteArray bytes;
    QString error; // why the file could not be read, for a message that names the file
};

// Reads a whole regular file of at most maxBytes. A larger one is not read past the bound: only
// its size is looked at (or, where the size says nothing, the first maxBytes + 1 bytes).
BoundedRead readBoundedFile(const QString &path, qint64 maxBytes = kSettingsFileMaxBytes,
                            LinkPolicy links = LinkPolicy::Refuse);

struct SettingsFileRead {
    BoundedRead::Status status = BoundedRead::Status::Missing;
    bool opened = false; // read whole; the fields below are the file's
    QByteArray bytes;
    SettingsEncoding encoding = SettingsEncoding::Utf8;
    QList<SettingsField> fields;
    QList<ByteSpan> spans;
    QString error; // why the file could not be read
};

// A settings file: no link, at most kSettingsFileMaxBytes.
SettingsFileRead readSettingsFile(const QString &path);
// No directory entry of that name at all; a link, even one to nothing, is there.
bool settingsFileMissing(const QString &path);

// Who may read a file the write creates; a file that is there keeps its permissions.
enum class NewFileAccess { Default, OwnerOnly };

// Writes the records through QSaveFile: the file is the old one or the new one, never a half. A
// path that is a symbolic link is refused: the write would land in whatever file it points to.
bool writeSettingsFile(const QString &path, const QList<SettingsRecord> &records, QString *error = nullptr,
                       NewFileAccess access = NewFileAccess::Default);
bool writeSettingsBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                        NewFileAccess access = NewFileAccess::Default);
// Appends records to a settings file, rewriting it whole through QSaveFile: the bytes already
// there stay as they are, the new records follow in the file's own encoding. A file that is too
// large, a link, or undecodable is refused.
bool appendSettingsRecords(const QString &path, const QList<SettingsRecord> &records,
                           QString *error = nullptr, NewFileAccess access = NewFileAccess::Default);
// The bytes with fields replaced, each by a formatted field in the given encoding; every byte
// outside the replaced spans stays as it was.
QByteArray replaceSettingsFields(const QByteArray &bytes, const QList<ByteSpan> &spans,
                                 SettingsEncoding encoding,
                                 const QList<std::pair<qsizetype, SettingsField>> &replacements);
// Replaces fields of a file as read and writes the result. An undecodable file is refused.
bool rewriteSettingsFields(const QString &path, const SettingsFileRead &read,
                           const QList<std::pair<qsizetype, SettingsField>> &replacements,
                           QString *error = nullptr);

// Any file, through QSaveFile; a link is followed (a serial list the operator chose).
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace kx
