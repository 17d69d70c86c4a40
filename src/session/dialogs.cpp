#include "session/dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kx {

MsgAnswer QtDialogs::message(const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QPushButton *ok =
        box.addButton(QCoreApplication::translate("kx::QtDialogs", "确定"), QMessageBox::AcceptRole);
    QPushButton *cancel = nullptr;
    if (buttons == MsgButtons::OkCancel)
        cancel = box.addButton(QCoreApplication::translate("kx::QtDialogs", "取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    return cancel && box.clickedButton() == cancel ? MsgAnswer::Cancel : MsgAnswer::Ok;
}

namespace {
// The captions stand as they are: the dialog shows no pattern list of its own behind them.
void applyFilters(QFileDialog &dialog, const QList<NameFilter> &filters)
{
    QStringList qtFilters;
    for (const NameFilter &f : filters)
        qtFilters << f.caption + QStringLiteral(" (") + f.patterns + u')';
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(qtFilters);
}
} // namespace

QString QtDialogs::openFileName(const FileDialogRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.directory);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    applyFilters(dialog, request.filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::saveFileName(const FileDialogRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    applyFilters(dialog, request.filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

MsgAnswer ScriptedDialogs::message(const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons)
{
    messages.append({title, text, icon, buttons});
    return answers.isEmpty() ? MsgAnswer::Ok : answers.dequeue();
}

QString ScriptedDialogs::openFileName(const FileDialogRequest &request)
{
    fileRequests.append({false, request});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFileName(const FileDialogRequest &request)
{
    fileRequests.append({true, request});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Message &m : messages)
        list << m.text;
    return list;
}

} // namespace kx
