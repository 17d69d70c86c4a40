/*
 * Reads and writes settings files of fields separated by commas or line ends, in UTF-8 or GB18030.
 * Reading goes from readBoundedFile, which limits what is taken in, through settingsEncoding,
 * which judges the content as a whole, to parseSettingsBytes, which cuts the raw bytes into fields
 * and notes the byte span of each. Those spans let replaceSettingsFields change single fields and
 * keep the bytes around them. The writers build the complete new content in memory and hand it to
 * writeAtomically, so a failed write leaves the old file in place.
 */
#include "protocol/settingsformat.h"

#include "protocol/errortext.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool validUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of something held back for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decode() is lazy until its result becomes a QString
    return !utf8.hasError();
}

// Reuses one GB18030 decoder; each call decodes its bytes from a clean state. The decoder is made
// on the first call: UTF-8 and ASCII files never load the system's converter tables.
class Gb18030 {
public:
    std::optional<QString> decode(QByteArrayView bytes)
    {
        if (!m_decoder)
            m_decoder.emplace("GB18030", QStringDecoder::Flag::Stateless);
        // Not valid when no GB18030 converter is available. The decoder object is kept even then,
        // so it is not looked up again, and callers get the same nullopt as for bytes that are not
        // GB18030.
        if (!m_decoder->isValid())
            return std::nullopt;
        m_decoder->resetState();
        QString text = m_decoder->decode(bytes);
        if (m_decoder->hasError())
            return std::nullopt;
        return text;
    }

private:
    std::optional<QStringDecoder> m_decoder;
};

QString decodeField(QByteArrayView bytes, SettingsEncoding encoding, Gb18030 &gb)
{
    switch (encoding) {
    case SettingsEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case SettingsEncoding::Gb18030:
        return gb.decode(bytes).value_or(QString::fromLatin1(bytes));
    case SettingsEncoding::Undecodable:
        break;
    }
    // Reached when the content as a whole fits neither encoding, for instance when it mixes lines
    // in both. Each field is then judged alone, with the same preference as in settingsEncoding;
    // Latin-1 comes last because it accepts every byte.
    const auto gbText = gb.decode(bytes);
    if (validUtf8(bytes)) {
        QString text = QString::fromUtf8(bytes);
        if (!isPlainSettingsText(text) && gbText && isPlainSettingsText(*gbText))
            return *gbText;
        return text;
    }
    if (gbText)
        return *gbText;
    return QString::fromLatin1(bytes);
}

QString sizeText(qint64 bytes)
{
    // 1048576 gives "1 MiB", while 1500000 is no whole multiple and is shown in bytes, so the
    // number is never rounded.
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    return QCoreApplication::translate("kx::SettingsFormat", "%1字节").arg(bytes);
}

// The cause in the interface's words where the tool knows it, the system's words in brackets.
QString systemError(int error)
{
    return failureText(QString::fromLocal8Bit(std::strerror(error)));
}

bool isSymbolicLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error, NewFileAccess access)
{
    QSaveFile file(path);
    // QSaveFile gives its temporary file the permissions of the file it is to replace, so only a
    // path that does not exist yet needs narrowing.
    const bool existed = QFileInfo::exists(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = failureText(file.errorString());
        return false;
    }
    // The temporary file becomes the file; narrowing it before the first byte is written leaves
    // no moment in which others could read the new file.
    if (access == NewFileAccess::OwnerOnly && !existed &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = failureText(file.errorString());
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = failureText(file.errorString());
        file.cancelWriting();
        return false;
    }
    // commit() flushes the buffered bytes but does not look at whether that flush failed (a
    // full disk, a file size limit): it would put the half-written file in place of the old
    // one and report success. Flushing here first catches that.
    if (!file.flush()) {
        if (error)
            *error = failureText(file.errorString());
        file.cancelWriting();
        return false;
    }
    // Up to here the file at `path` is untouched; commit() renames the temporary file over it, and
    // removes the temporary file itself when that fails.
    if (!file.commit()) {
        if (error)
            *error = failureText(file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool isPlainSettingsText(const QString &text)
{
    // An empty text counts as plain. Control characters other than tab, CR and LF do not, nor do
    // accented or Cyrillic letters, which is how a wrong decoding shows itself to the callers.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // `++i` takes the second half of a pair along, so a character beyond U+FFFF is tested as
        // one code point. A high surrogate at the very end is tested by itself and is not plain.
        const char32_t u = c.isHighSurrogate() && i + 1 < text.size() ? QChar::surrogateToUcs4(c, text[++i])
                                                                      : char32_t(c.unicode());
        const bool ascii = (u >= 0x20 && u < 0x7F) || u == '\r' || u == '\n' || u == '\t';
        const bool cjk = (u >= 0x3000 && u <= 0x303F)       // CJK symbols and punctuation
                         || (u >= 0x3400 && u <= 0x4DBF)    // extension A
                         || (u >= 0x4E00 && u <= 0x9FFF)    // unified ideographs
                         || (u >= 0xF900 && u <= 0xFAFF)    // compatibility ideographs
                         || (u >= 0xFF00 && u <= 0xFFEF)    // full-width forms
                         || (u >= 0x20000 && u <= 0x3FFFF); // extensions B and later
        if (!ascii && !cjk)
            return false;
    }
    return true;
}

SettingsEncoding settingsEncoding(const QByteArray &bytes)
{
    const QByteArrayView data =
        bytes.startsWith(kBom) ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    Gb18030 gb;
    if (validUtf8(data)) {
        // Short GB18030 texts are often valid UTF-8 as well ("一" is D2 BB, a Cyrillic letter
        // in UTF-8): the decoding that gives the kind of text these files hold wins; UTF-8 when
        // both or neither do.
        if (!bytes.startsWith(kBom) && !isPlainSettingsText(QString::fromUtf8(data))) {
            // D2 BB is U+04BB as UTF-8, which is not plain, and U+4E00 as GB18030, which is, so
            // GB18030 is chosen. With a BOM in front, valid UTF-8 is taken as such without this
            // comparison.
            const auto gbText = gb.decode(data);
            if (gbText && isPlainSettingsText(*gbText))
                return SettingsEncoding::Gb18030;
        }
        return SettingsEncoding::Utf8;
    }
    if (gb.decode(data))
        return SettingsEncoding::Gb18030;
    return SettingsEncoding::Undecodable;
}

// Content in neither encoding comes back as Latin-1 throughout, whereas parseSettingsBytes picks a
// decoding for each field.
QString decodeSettingsText(const QByteArray &bytes)
{
    const QByteArrayView data =
        bytes.startsWith(kBom) ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    Gb18030 gb;
    switch (settingsEncoding(bytes)) {
    case SettingsEncoding::Utf8:
        return QString::fromUtf8(data);
    case SettingsEncoding::Gb18030:
        if (auto text = gb.decode(data))
            return *text;
        break;
    case SettingsEncoding::Undecodable:
        break;
    }
    return QString::fromLatin1(data);
}

// A span covers what a replacement has to overwrite: the quotes belong to it, separators and
// surrounding blanks do not. The bytes "a b" , 12 (quotes included) give the quoted text a b with
// span 0 to 5 and the text 12 with span 8 to 10, ends exclusive.
ParsedSettings parseSettingsBytes(const QByteArray &bytes)
{
    ParsedSettings out;
    out.encoding = settingsEncoding(bytes);
    Gb18030 gb;
    const char *d = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = bytes.startsWith(kBom) ? 3 : 0;
    // Cutting works on undecoded bytes: quote, comma, blank, tab, CR and LF never occur inside a
    // multi-byte character of UTF-8 or GB18030. It also keeps the spans valid as offsets into
    // `bytes`.
    while (i < n) {
        while (i < n && isBlank(d[i]))
            ++i;
        if (i >= n)
            break;
        // A comma right before a line end therefore adds no field: 1, and 2 on the next line are
        // two fields, while 1,,2 on one line has an empty one in the middle.
        if (isLineEnd(d[i])) { // empty line
            ++i;
            continue;
        }
        const qsizetype begin = i;
        qsizetype valueBegin = i;
        qsizetype valueEnd = i;
        qsizetype end = i;
        bool quoted = false;
        if (d[i] == '"') {
            // The next quote ends the value, as there is no escape for one inside. Commas and line
            // ends before it belong to the text.
            const qsizetype close = bytes.indexOf('"', i + 1);
            valueBegin = i + 1;
            valueEnd = close < 0 ? n : close;
            quoted = true;
            // An unclosed quote takes everything up to the end of the data, so such a field is the
            // last one and a later field cannot reset the flag.
            out.openQuoteAtEnd = close < 0;
            i = end = close < 0 ? n : close + 1;
            // Whatever stands between the closing quote and the separator is dropped.
            while (i < n && d[i] != ',' && !isLineEnd(d[i]))
                ++i;
        } else {
            while (i < n && d[i] != ',' && !isLineEnd(d[i]))
                ++i;
            valueEnd = i;
            // Blanks within the value stay; those before the separator are left out of the value
            // and of its span.
            while (valueEnd > valueBegin && isBlank(d[valueEnd - 1]))
                --valueEnd;
            end = valueEnd;
        }
        // One separator is taken per field, CR LF counting as one, so a second comma right behind
        // it starts an empty field.
        if (i < n) {
            if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n')
                i += 2;
            else
                ++i;
        }
        const QByteArrayView value(d + valueBegin, valueEnd - valueBegin);
        out.fields.append({decodeField(value, out.encoding, gb), quoted});
        // Appended in step with the field, so fields[k] and spans[k] belong together; replacing
        // fields by index relies on this.
        out.spans.append({begin, end});
    }
    return out;
}

QList<SettingsField> parseSettingsFields(const QByteArray &bytes)
{
    return parseSettingsBytes(bytes).fields;
}

// Takes an optional sign and ASCII digits with blanks around them, nothing else: " +07 " is 7,
// while "12.0", "- 5", a lone sign and an empty text give nullopt.
std::optional<qint16> fieldInt16(const SettingsField &field)
{
    const QString &t = field.text;
    qsizetype i = 0;
    qsizetype end = t.size();
    while (i < end && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    while (end > i && (t[end - 1] == u' ' || t[end - 1] == u'\t'))
        --end;
    bool negative = false;
    if (i < end && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == end)
        return std::nullopt;
    qint64 value = 0;
    for (; i < end; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Stopping here keeps a long run of digits from overflowing `value`. 32768 itself has to
        // pass, because with a minus sign it is in range; the test after the loop turns it down
        // without one.
        if (value > 32768)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return qint16(value);
}

// Values are written without escaping, as the parser knows none. An empty record gives a bare CR
// LF, which the parser skips as an empty line.
QByteArray formatSettingsRecord(const SettingsRecord &record, SettingsEncoding encoding)
{
    std::optional<QStringEncoder> gb;
    if (encoding == SettingsEncoding::Gb18030)
        gb.emplace("GB18030");
    // Without a GB18030 converter the record is written as UTF-8, as it is for every encoding
    // other than Gb18030.
    const bool useGb = gb && gb->isValid();
    QByteArray line;
    for (qsizetype k = 0; k < record.size(); ++k) {
        if (k > 0)
            line += ',';
        const QByteArray value = useGb ? QByteArray(gb->encode(record[k].text)) : record[k].text.toUtf8();
        if (record[k].quoted)
            line += '"' + value + '"';
        else
            line += value;
    }
    line += "\r\n";
    return line;
}

BoundedRead readBoundedFile(const QString &path, qint64 maxBytes, LinkPolicy links)
{
    BoundedRead result;
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK; // a FIFO must not hang the open
    // O_NOFOLLOW concerns only the last part of the path; links among its directories are still
    // followed.
    if (links == LinkPolicy::Refuse)
        flags |= O_NOFOLLOW;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        // Saved at once, since the calls below may change errno.
        const int error = errno;
        if (error == ENOENT) {
            result.status = BoundedRead::Status::Missing;
        } else if (links == LinkPolicy::Refuse && error == ELOOP && isSymbolicLink(path)) {
            // ELOOP also comes from too many links among the directories of the path, so the path
            // itself is looked at before the link is blamed.
            result.status = BoundedRead::Status::Link;
            result.error = linkRefusedText();
        } else {
            result.status = BoundedRead::Status::Unreadable;
            result.error = systemError(error);
        }
        return result;
    }
    struct stat st {};
    // Type and size are asked of the open descriptor, not the path, so they describe the very file
    // that is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        result.status = BoundedRead::Status::Unreadable;
        result.error = systemError(error);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        result.status = BoundedRead::Status::Unreadable;
        result.error = S_ISDIR(st.st_mode) ? directoryText() : notRegularFileText();
        return result;
    }
    const QString tooLarge = tooLargeText(sizeText(maxBytes));
    if (st.st_size > maxBytes) {
        ::close(fd);
        result.status = BoundedRead::Status::TooLarge;
        result.error = tooLarge;
        return result;
    }
    // The size may grow between fstat and read; the read stops one byte past the bound.
    QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, maxBytes) + 1), Qt::Uninitialized);
    // The buffer has one byte more than the reported size: for a file of 10 bytes the first read
    // can bring 10 of 11, and the next returns 0 and ends the loop.
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            const int error = errno;
            ::close(fd);
            result.status = BoundedRead::Status::Unreadable;
            result.error = systemError(error);
            return result;
        }
        if (r == 0)
            break;
        got += r;
        // A full buffer means the file holds more than fstat said. With a bound of 16 the buffer
        // grows from 11 to 17, not 22; once byte 17 arrives, `got` exceeds the bound, the loop
        // ends and the file is too large.
        if (got == bytes.size() && got <= maxBytes)
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(maxBytes) + 1));
    }
    ::close(fd);
    if (got > maxBytes) {
        result.status = BoundedRead::Status::TooLarge;
        result.error = tooLarge;
        return result;
    }
    // Cuts off the part of the buffer that was never filled.
    bytes.resize(got);
    result.status = BoundedRead::Status::Ok;
    result.bytes = bytes;
    return result;
}

SettingsFileRead readSettingsFile(const QString &path)
{
    SettingsFileRead result;
    BoundedRead read = readBoundedFile(path);
    result.status = read.status;
    // readBoundedFile leaves the error text empty for a missing file, since appendSettingsRecords
    // treats that case as a fresh start; here it is a failure and needs its words.
    if (read.status == BoundedRead::Status::Missing)
        read.error = systemError(ENOENT);
    if (read.status != BoundedRead::Status::Ok) {
        result.error = read.error;
        return result;
    }
    result.opened = true;
    ParsedSettings parsed = parseSettingsBytes(read.bytes);
    // The bytes are kept beside the spans because the spans are offsets into exactly these bytes.
    result.bytes = read.bytes;
    result.encoding = parsed.encoding;
    result.fields = std::move(parsed.fields);
    result.spans = std::move(parsed.spans);
    return result;
}

bool settingsFileMissing(const QString &path)
{
    struct stat st {};
    // lstat looks at a link itself, so a link to nowhere is not missing. Failures other than
    // ENOENT, such as a directory that may not be searched, also give false.
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // No link test here, unlike in writeSettingsBytes: a path that is a link has its target
    // written.
    return writeAtomically(path, bytes, error, NewFileAccess::Default);
}

// The writers of settings records and fields all end here, so the refusal of links holds for each
// of them.
bool writeSettingsBytes(const QString &path, const QByteArray &bytes, QString *error, NewFileAccess access)
{
    // QSaveFile would write the file a link points to and keep the link.
    if (isSymbolicLink(path)) {
        if (error)
            *error = linkRefusedText();
        return false;
    }
    return writeAtomically(path, bytes, error, access);
}

// Replaces the whole content without reading the old one; an empty list of records leaves an empty
// file.
bool writeSettingsFile(const QString &path, const QList<SettingsRecord> &records, QString *error,
                       NewFileAccess access)
{
    QByteArray bytes;
    for (const SettingsRecord &r : records)
        bytes += formatSettingsRecord(r);
    return writeSettingsBytes(path, bytes, error, access);
}

bool appendSettingsRecords(const QString &path, const QList<SettingsRecord> &records, QString *error,
                           NewFileAccess access)
{
    // Appending means reading the old content, adding to it in memory and replacing the file, so a
    // failure cannot leave half a record behind.
    const BoundedRead old = readBoundedFile(path);
    QByteArray bytes;
    SettingsEncoding encoding = SettingsEncoding::Utf8;
    if (old.status == BoundedRead::Status::Ok) {
        bytes = old.bytes;
        const ParsedSettings parsed = parseSettingsBytes(bytes);
        encoding = parsed.encoding;
        // No single encoding would match what is already there, so nothing is added.
        if (encoding == SettingsEncoding::Undecodable) {
            if (error)
                *error = undecodableText();
            return false;
        }
        // A last text without its closing quote would take the new records into it.
        if (parsed.openQuoteAtEnd)
            bytes += '"';
        // An old content of 1,2 without a line end would otherwise run into the first new record.
        // After a lone CR this only adds an empty line, which the parser skips.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
    } else if (old.status != BoundedRead::Status::Missing) {
        // Going on after any other read failure would replace the old content with the new records
        // alone.
        if (error)
            *error = old.error;
        return false;
    }
    for (const SettingsRecord &r : records)
        bytes += formatSettingsRecord(r, encoding);
    return writeSettingsBytes(path, bytes, error, access);
}

bool rewriteSettingsFields(const QString &path, const SettingsFileRead &read,
                           const QList<std::pair<qsizetype, SettingsField>> &replacements, QString *error)
{
    if (!read.opened) {
        if (error)
            *error = read.error;
        return false;
    }
    if (read.encoding == SettingsEncoding::Undecodable) {
        if (error)
            *error = undecodableText();
        return false;
    }
    // The result is built from the bytes in `read`, not from the file as it is now, so `read` must
    // be recent: later changes to the file are overwritten.
    return writeSettingsBytes(
        path, replaceSettingsFields(read.bytes, read.spans, read.encoding, replacements), error);
}

QByteArray replaceSettingsFields(const QByteArray &bytes, const QList<ByteSpan> &spans,
                                 SettingsEncoding encoding,
                                 const QList<std::pair<qsizetype, SettingsField>> &replacements)
{
    // Sorting by index puts the spans in file order, so one pass from front to back is enough.
    // Equal indexes have no fixed order after std::sort, so a caller should name each index once.
    QList<std::pair<qsizetype, SettingsField>> sorted = replacements;
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out;
    qsizetype at = 0;
    for (const auto &[index, field] : sorted) {
        // `at` is the end of the last replaced span. Indexes out of range, spans that start before
        // it and spans past the end of the bytes are skipped, and their old bytes stay.
        if (index < 0 || index >= spans.size() || spans[index].begin < at || spans[index].end > bytes.size())
            continue;
        const ByteSpan span = spans[index];
        // In 1,"a",3 field 1 has the span 2 to 5; replacing it with a quoted bcd copies 1, first,
        // then adds "bcd", and the rest ,3 follows from offset 5.
        QByteArray formatted = formatSettingsRecord({field}, encoding);
        formatted.chop(2); // CR LF
        out += bytes.mid(at, span.begin - at);
        out += formatted;
        at = span.end;
    }
    // Without replacements this copies everything, so the bytes come back unchanged.
    out += bytes.mid(at);
    return out;
}

} // namespace kx
