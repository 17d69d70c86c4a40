#pragma once
// The text form shared by every settings and list file: fields separated by commas or line
// ends, texts in double quotes, numbers in decimal, one record per line ending CR LF.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kx {

struct SettingsField {
    QString text;
    bool quoted = false; // written as a text in double quotes

    static SettingsField textField(const QString &t) { return {t, true}; }
    static SettingsField number(qint64 n) { return {QString::number(n), false}; }
    bool operator==(const SettingsField &) const = default;
};

using SettingsRecord = QList<SettingsField>;

// Bytes of a file as text: UTF-8 when valid (a BOM is dropped), otherwise GB18030.
QString decodeSettingsText(const QByteArray &bytes);

// All fields of a file in order. Blanks before a field are skipped; a quoted field runs to
// the next double quote; any other field runs to the next comma or line end and loses its
// trailing blanks. Lines holding nothing but blanks carry no field.
QList<SettingsField> parseSettingsFields(const QString &text);
QList<SettingsField> parseSettingsFields(const QByteArray &bytes);

// A field that holds a whole decimal number in the 16-bit signed range.
std::optional<qint16> fieldInt16(const SettingsField &field);

// One record as a line: fields joined by commas, texts quoted, CR LF at the end.
QByteArray formatSettingsRecord(const SettingsRecord &record);

struct SettingsFileRead {
    bool opened = false;
    QList<SettingsField> fields;
    QString error; // why the file could not be read
};

SettingsFileRead readSettingsFile(const QString &path);

// Writes the records through QSaveFile: the file is the old one or the new one, never a half.
bool writeSettingsFile(const QString &path, const QList<SettingsRecord> &records, QString *error = nullptr);
// Appends records to a file, rewriting it whole through QSaveFile.
bool appendSettingsRecords(const QString &path, const QList<SettingsRecord> &records,
                           QString *error = nullptr);
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace kx
