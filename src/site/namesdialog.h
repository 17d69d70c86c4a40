#pragma once
// The dialog "编辑名称" of page "站点总览": the name of one module and the cables of its
// channels, as names.ini keeps them. The dialog only holds the texts; the controller reads the
// file again, puts them in and writes it, so that lines typed by hand meanwhile stay.

#include <QDialog>
#include <QList>

class QLineEdit;
class QDialogButtonBox;

namespace kx {

class NamesDialog : public QDialog {
    Q_OBJECT
public:
    // `title` says which module ("192.168.1.20-1"); channels 1..channelNames.size().
    NamesDialog(const QString &module, const QString &name, const QStringList &channelNames,
                QWidget *parent = nullptr);
    QString moduleName() const;
    QStringList channelNames() const;

    QLineEdit *txtModuleName;
    QList<QLineEdit *> txtChannelNames;
    QDialogButtonBox *buttons;
};

} // namespace kx
