#include "session/statuswindow.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kx {

QString toDocumentText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

QString StatusWindow::text() const
{
    QString t = m_edit->document()->toPlainText();
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return t;
}

int StatusWindow::toDocument(int position) const
{
    // Every CR LF before the position counts one character less in the document; a position
    // between CR and LF maps to the start of the next line.
    const QString t = m_edit->document()->toPlainText();
    int counted = 0;
    int doc = 0;
    while (doc < t.size() && counted < position) {
        counted += t[doc] == u'\n' ? 2 : 1;
        ++doc;
    }
    return doc;
}

void StatusWindow::replaceText(const QString &text)
{
    QTextDocument *doc = m_edit->document();
    doc->clear();
    QTextCursor c(doc);
    c.setBlockCharFormat(m_insertFormat);
    c.insertText(toDocumentText(text), m_insertFormat);
    m_selStart = m_selEnd = 0;
}

void StatusWindow::appendText(const QString &text)
{
    QTextCursor c(m_edit->document());
    c.movePosition(QTextCursor::End);
    const QTextCharFormat f = c.position() == 0 ? m_insertFormat : c.charFormat();
    c.insertText(toDocumentText(text), f);
}

void StatusWindow::select(int start, int length)
{
    m_selStart = toDocument(start);
    m_selEnd = toDocument(start + qMax(0, length));
}

void StatusWindow::setSelectionColor(const QColor &colour)
{
    QTextCursor c(m_edit->document());
    c.setPosition(m_selStart);
    c.setPosition(m_selEnd, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(colour);
    c.mergeCharFormat(f);
}

void StatusWindow::setSelectionBold(bool bold)
{
    QTextCursor c(m_edit->document());
    c.setPosition(m_selStart);
    c.setPosition(m_selEnd, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    c.mergeCharFormat(f);
}

void StatusWindow::setAllBold(bool bold)
{
    QTextCursor c(m_edit->document());
    c.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    c.mergeCharFormat(f);
    m_insertFormat.setFontWeight(bold ? QFont::Bold : QFont::Normal);
}

QColor StatusWindow::colorAt(int position) const
{
    QTextCursor c(m_edit->document());
    c.setPosition(qMin(toDocument(position) + 1, m_edit->document()->characterCount() - 1));
    const QBrush b = c.charFormat().foreground();
    return b.style() == Qt::NoBrush ? QColor(Qt::black) : b.color();
}

bool StatusWindow::boldAt(int position) const
{
    QTextCursor c(m_edit->document());
    c.setPosition(qMin(toDocument(position) + 1, m_edit->document()->characterCount() - 1));
    return c.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace kx
