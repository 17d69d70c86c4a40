#include "site/namesdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kx {

NamesDialog::NamesDialog(const QString &module, const QString &name, const QStringList &channelNames,
                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSiteNames"));
    setWindowTitle(tr("编辑名称"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("模块 %1").arg(module), this));
    auto *form = new QFormLayout;
    txtModuleName = new QLineEdit(name, this);
    txtModuleName->setObjectName(QStringLiteral("txtModuleName"));
    form->addRow(tr("模块名称"), txtModuleName);
    for (int c = 0; c < channelNames.size(); ++c) {
        auto *box = new QLineEdit(channelNames[c], this);
        box->setObjectName(QStringLiteral("txtChannelName%1").arg(c + 1));
        form->addRow(tr("通道%1").arg(c + 1), box);
        txtChannelNames.append(box);
    }
    layout->addLayout(form);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString NamesDialog::moduleName() const
{
    // One line of names.ini each: a line break pasted in would start another.
    return txtModuleName->text().simplified();
}

QStringList NamesDialog::channelNames() const
{
    QStringList out;
    for (const QLineEdit *box : txtChannelNames)
        out << box->text().simplified();
    return out;
}

} // namespace kx
