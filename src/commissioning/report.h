#pragma once
// The commissioning report as a PDF: A4, the Chinese text in Noto Sans CJK, hex and digits in
// DejaVu Sans Mono, or the Latin face a translation names (with the CJK face alone, the PDF's
// text loses the digits of hex serials to text extraction), page numbers ("1 / 3") at the foot
// of every page.

#include "commissioning/checkresult.h"

#include <QString>

class QPaintDevice;
class QTextDocument;

namespace kx {

inline const QString kReportFont = QStringLiteral("Noto Sans CJK SC");
inline const QString kReportLatinFont = QStringLiteral("DejaVu Sans Mono");

// The face of the report's ASCII runs: kReportLatinFont beside Chinese. A language written in
// ASCII alone names a face for running text in its translation, so that its report is not set
// in a typewriter face from end to end.
QString reportLatinFont();

// The report as rich text for a QTextDocument.
QString reportHtml(const CheckRun &run);

// Escapes the text for rich text and sets every run of ASCII characters in the Latin face.
QString reportText(const QString &text);

// Sets the report into `doc`, laid out for `device`. Every line gets the height the CJK face
// gives its size and its baseline at the same depth in that height, whichever faces its glyphs
// come from: the cells of a table row, Chinese or digits, stand on one baseline.
void setReportDocument(QTextDocument &doc, const CheckRun &run, QPaintDevice *device);

// Writes the PDF through QSaveFile: the file is the old one or the whole new one.
bool writeReportPdf(const QString &path, const CheckRun &run, QString *error = nullptr);

} // namespace kx
