#include "protocol/settingsformat.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace kx {

QString decodeSettingsText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        text = gb.decode(data);
        if (!gb.hasError())
            return text;
    }
    return QString::fromLatin1(data);
}

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
} // namespace

QList<SettingsField> parseSettingsFields(const QString &text)
{
    QList<SettingsField> fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        if (isLineEnd(text[i])) { // empty line
            ++i;
            continue;
        }
        SettingsField field;
        if (text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            field.text = text.mid(i + 1, end - i - 1);
            field.quoted = true;
            i = close < 0 ? n : close + 1;
            // Whatever stands between the closing quote and the separator is dropped.
            while (i < n && text[i] != u',' && !isLineEnd(text[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && !isLineEnd(text[i]))
                ++i;
            qsizetype end = i;
            while (end > start && isBlank(text[end - 1]))
                --end;
            field.text = text.mid(start, end - start);
        }
        if (i < n) {
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                i += 2;
            else
                ++i;
        }
        fields.append(field);
    }
    return fields;
}

QList<SettingsField> parseSettingsFields(const QByteArray &bytes)
{
    return parseSettingsFields(decodeSettingsText(bytes));
}

std::optional<qint16> fieldInt16(const SettingsField &field)
{
    const QString t = field.text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || v < -32768 || v > 32767)
        return std::nullopt;
    return qint16(v);
}

QByteArray formatSettingsRecord(const SettingsRecord &record)
{
    QByteArray line;
    for (qsizetype k = 0; k < record.size(); ++k) {
        if (k > 0)
            line += ',';
        const QByteArray value = record[k].text.toUtf8();
        if (record[k].quoted)
            line += '"' + value + '"';
        else
            line += value;
    }
    line += "\r\n";
    return line;
}

SettingsFileRead readSettingsFile(const QString &path)
{
    SettingsFileRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.opened = true;
    result.fields = parseSettingsFields(file.readAll());
    return result;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit() flushes the buffered bytes but does not look at whether that flush failed (a
    // full disk, a file size limit): it would put the half-written file in place of the old
    // one and report success. Flushing here first catches that.
    if (!file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeSettingsFile(const QString &path, const QList<SettingsRecord> &records, QString *error)
{
    QByteArray bytes;
    for (const SettingsRecord &r : records)
        bytes += formatSettingsRecord(r);
    return writeFileAtomically(path, bytes, error);
}

bool appendSettingsRecords(const QString &path, const QList<SettingsRecord> &records, QString *error)
{
    QByteArray bytes;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            if (error)
                *error = old.errorString();
            return false;
        }
        bytes = old.readAll();
        old.close();
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
    }
    for (const SettingsRecord &r : records)
        bytes += formatSettingsRecord(r);
    return writeFileAtomically(path, bytes, error);
}

} // namespace kx
