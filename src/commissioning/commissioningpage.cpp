#include "commissioning/commissioningpage.h"

#include "commissioning/checkresult.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kx {

namespace {
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

QLineEdit *signBox(QWidget *parent, const char *name, const QString &label, const QString &hint = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(label);
    e->setPlaceholderText(hint);
    return e;
}

// The sign-off: who accepted what where. A names file may fill the boxes; what is typed counts.
QGroupBox *buildSignOff(QWidget *page, CommissioningForm &f)
{
    auto *box = new QGroupBox(QStringLiteral("验收签字"), page);
    box->setObjectName(QStringLiteral("grpSignOff"));
    f.txtSignSite = signBox(box, "txtSignSite", QStringLiteral("现场"));
    f.txtSignBin = signBox(box, "txtSignBin", QStringLiteral("仓号"));
    f.txtSignCables = signBox(box, "txtSignCables", QStringLiteral("电缆名称"),
                              QStringLiteral("按通道顺序，用逗号分开，如：东1缆, 东2缆"));
    f.lblSignOperator = new QLabel(box);
    f.lblSignOperator->setObjectName(QStringLiteral("lblSignOperator"));
    f.lblSignOperator->setAccessibleName(QStringLiteral("操作员"));
    f.txtSignWitness = signBox(box, "txtSignWitness", QStringLiteral("见证人"));
    f.txtSignRemarks = new QPlainTextEdit(box);
    f.txtSignRemarks->setObjectName(QStringLiteral("txtSignRemarks"));
    f.txtSignRemarks->setAccessibleName(QStringLiteral("备注"));
    f.txtSignRemarks->setTabChangesFocus(true);
    f.txtSignRemarks->setMaximumHeight(f.txtSignRemarks->fontMetrics().lineSpacing() * 3 + 12);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("现场"), f.txtSignSite);
    form->addRow(QStringLiteral("仓号"), f.txtSignBin);
    form->addRow(QStringLiteral("电缆名称"), f.txtSignCables);
    auto *people = new QFormLayout;
    people->addRow(QStringLiteral("操作员"), f.lblSignOperator);
    people->addRow(QStringLiteral("见证人"), f.txtSignWitness);
    people->addRow(QStringLiteral("备注"), f.txtSignRemarks);
    auto *layout = new QHBoxLayout(box);
    layout->addLayout(form, 1);
    layout->addLayout(people, 1);
    return box;
}
} // namespace

QWidget *buildCommissioningPage(CommissioningForm &f)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageCommissioning"));
    f.page = page;

    f.cmdStartCheck = button(page, "cmdStartCheck", QStringLiteral("开始检查"));
    f.cmdStopCheck = button(page, "cmdStopCheck", QStringLiteral("停止"));
    f.cmdStopCheck->setEnabled(false);
    f.prgCheck = new QProgressBar(page);
    f.prgCheck->setObjectName(QStringLiteral("prgCheck"));
    f.prgCheck->setAccessibleName(QStringLiteral("检查进度"));
    f.prgCheck->setRange(0, 1);
    f.prgCheck->setValue(0);
    f.prgCheck->setFormat(QStringLiteral("%v/%m"));
    f.lblCheckStep = new QLabel(page);
    f.lblCheckStep->setObjectName(QStringLiteral("lblCheckStep"));
    f.lblCheckStep->setAccessibleName(QStringLiteral("检查步骤"));
    f.lblCheckStep->setMinimumWidth(320);
    f.lblCheckModule = new QLabel(page);
    f.lblCheckModule->setObjectName(QStringLiteral("lblCheckModule"));
    f.lblCheckModule->setAccessibleName(QStringLiteral("检查的模块"));
    f.cmdCompareFile = button(page, "cmdCompareFile", QStringLiteral("与文件比较"));
    f.cmdExportReport = button(page, "cmdExportReport", QStringLiteral("导出报告"));
    f.cmdCompareFile->setEnabled(false);
    f.cmdExportReport->setEnabled(false);

    f.grdCheck = new QTableWidget(0, int(summaryHeaders().size()), page);
    f.grdCheck->setObjectName(QStringLiteral("grdCheck"));
    f.grdCheck->setAccessibleName(QStringLiteral("检查结果"));
    f.grdCheck->setHorizontalHeaderLabels(summaryHeaders());
    f.grdCheck->verticalHeader()->hide();
    f.grdCheck->setEditTriggers(QAbstractItemView::NoEditTriggers);
    f.grdCheck->setSelectionBehavior(QAbstractItemView::SelectRows);
    f.grdCheck->setSelectionMode(QAbstractItemView::SingleSelection);
    f.grdCheck->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto *detailLabel = new QLabel(QStringLiteral("行详情"), page);
    f.txtCheckDetail = new QPlainTextEdit(page);
    f.txtCheckDetail->setObjectName(QStringLiteral("txtCheckDetail"));
    f.txtCheckDetail->setAccessibleName(QStringLiteral("行详情"));
    f.txtCheckDetail->setReadOnly(true);
    detailLabel->setBuddy(f.txtCheckDetail);

    auto *controls = new QHBoxLayout;
    controls->addWidget(f.cmdStartCheck);
    controls->addWidget(f.cmdStopCheck);
    controls->addWidget(f.prgCheck, 1);
    controls->addWidget(f.lblCheckStep);
    f.lblCheckVerdict = new QLabel(page);
    f.lblCheckVerdict->setObjectName(QStringLiteral("lblCheckVerdict"));
    f.lblCheckVerdict->setAccessibleName(QStringLiteral("验收结论"));
    QFont verdictFont = f.lblCheckVerdict->font();
    verdictFont.setBold(true);
    f.lblCheckVerdict->setFont(verdictFont);
    auto *module = new QHBoxLayout;
    module->addWidget(f.lblCheckVerdict);
    module->addWidget(f.lblCheckModule, 1);
    module->addWidget(f.cmdCompareFile);
    module->addWidget(f.cmdExportReport);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(controls);
    layout->addLayout(module);
    layout->addWidget(f.grdCheck, 3);
    layout->addWidget(detailLabel);
    layout->addWidget(f.txtCheckDetail, 1);
    layout->addWidget(buildSignOff(page, f));
    return page;
}

} // namespace kx
