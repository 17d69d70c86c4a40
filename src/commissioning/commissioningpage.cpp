/*
 * Builds the widgets of the check's page and stores pointers to the ones the running check has to
 * reach in the caller's CommissioningForm. No button is bound here: the connections made serve the
 * hint over the empty table, which follows the table's row count by itself. The widgets become
 * children of the page, directly or through a group box or the table, so Qt deletes them with it
 * and the form's pointers are dead from then on. The page itself gets no parent, which leaves its
 * ownership to the caller.
 */
#include "commissioning/commissioningpage.h"

#include "commissioning/checkresult.h"

#include <QCoreApplication>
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
// The page's captions translate under the page's name.
struct CommissioningPage {
    // Gives the free functions below a static tr() without a QObject. The quoted name is the
    // context translations are filed under, so changing it loses them.
    Q_DECLARE_TR_FUNCTIONS(kx::CommissioningPage)
};

// The caption doubles as the accessible name, while the object name stays the same in every
// language and can be used to find the button.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    // Inside a dialog a push button is auto-default, and Enter typed in a line edit could press
    // it.
    b->setAutoDefault(false);
    return b;
}

// The label given here is for screen readers; the visible one comes from the form row the box is
// put into. Without a hint the placeholder stays empty.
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
    auto *box = new QGroupBox(CommissioningPage::tr("验收签字"), page);
    box->setObjectName(QStringLiteral("grpSignOff"));
    f.txtSignSite = signBox(box, "txtSignSite", CommissioningPage::tr("现场"));
    f.txtSignBin = signBox(box, "txtSignBin", CommissioningPage::tr("仓号"));
    f.txtSignCables = signBox(box, "txtSignCables", CommissioningPage::tr("电缆名称"),
                              CommissioningPage::tr("按通道顺序，用逗号分开，如：东1缆, 东2缆"));
    f.lblSignOperator = new QLabel(box);
    f.lblSignOperator->setObjectName(QStringLiteral("lblSignOperator"));
    f.lblSignOperator->setAccessibleName(CommissioningPage::tr("操作员"));
    f.txtSignWitness = signBox(box, "txtSignWitness", CommissioningPage::tr("见证人"));
    f.txtSignRemarks = new QPlainTextEdit(box);
    f.txtSignRemarks->setObjectName(QStringLiteral("txtSignRemarks"));
    f.txtSignRemarks->setAccessibleName(CommissioningPage::tr("备注"));
    // Tab moves on to the next widget instead of typing a tab into the remarks.
    f.txtSignRemarks->setTabChangesFocus(true);
    // Room for three lines and 12 pixels more: a line spacing of 16 gives 16 * 3 + 12 = 60 pixels.
    f.txtSignRemarks->setMaximumHeight(f.txtSignRemarks->fontMetrics().lineSpacing() * 3 + 12);
    auto *form = new QFormLayout;
    form->addRow(CommissioningPage::tr("现场"), f.txtSignSite);
    form->addRow(CommissioningPage::tr("仓号"), f.txtSignBin);
    form->addRow(CommissioningPage::tr("电缆名称"), f.txtSignCables);
    auto *people = new QFormLayout;
    people->addRow(CommissioningPage::tr("操作员"), f.lblSignOperator);
    people->addRow(CommissioningPage::tr("见证人"), f.txtSignWitness);
    people->addRow(CommissioningPage::tr("备注"), f.txtSignRemarks);
    auto *layout = new QHBoxLayout(box);
    layout->addLayout(form, 1);
    layout->addLayout(people, 1);
    return box;
}
} // namespace

// Fills every pointer of the form before it returns, the sign-off boxes last through buildSignOff,
// so the form can be used as a whole afterwards but not before.
QWidget *buildCommissioningPage(CommissioningForm &f)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageCommissioning"));
    f.page = page;

    f.cmdStartCheck = button(page, "cmdStartCheck", CommissioningPage::tr("开始检查"));
    f.cmdStopCheck = button(page, "cmdStopCheck", CommissioningPage::tr("停止"));
    // Starts disabled, as no check runs yet; whoever starts one has to enable it.
    f.cmdStopCheck->setEnabled(false);
    f.prgCheck = new QProgressBar(page);
    f.prgCheck->setObjectName(QStringLiteral("prgCheck"));
    f.prgCheck->setAccessibleName(CommissioningPage::tr("检查进度"));
    // A maximum of 1 shows an empty bar reading 0/1. A range of 0 to 0 would make Qt show the
    // moving busy bar instead.
    f.prgCheck->setRange(0, 1);
    f.prgCheck->setValue(0);
    f.prgCheck->setFormat(QStringLiteral("%v/%m"));
    f.lblCheckStep = new QLabel(page);
    f.lblCheckStep->setObjectName(QStringLiteral("lblCheckStep"));
    f.lblCheckStep->setAccessibleName(CommissioningPage::tr("检查步骤"));
    // Step texts narrower than 320 pixels leave the width of the progress bar beside them
    // unchanged.
    f.lblCheckStep->setMinimumWidth(320);
    f.lblCheckModule = new QLabel(page);
    f.lblCheckModule->setObjectName(QStringLiteral("lblCheckModule"));
    f.lblCheckModule->setAccessibleName(CommissioningPage::tr("检查的模块"));
    f.cmdCompareFile = button(page, "cmdCompareFile", CommissioningPage::tr("与文件比较"));
    f.cmdExportReport = button(page, "cmdExportReport", CommissioningPage::tr("导出报告"));
    f.cmdCompareFile->setEnabled(false);
    f.cmdExportReport->setEnabled(false);

    // The column count and the labels come from the same list, so a column added to summaryHeaders
    // needs no change here.
    f.grdCheck = new QTableWidget(0, int(summaryHeaders().size()), page);
    f.grdCheck->setObjectName(QStringLiteral("grdCheck"));
    f.grdCheck->setAccessibleName(CommissioningPage::tr("检查结果"));
    f.grdCheck->setHorizontalHeaderLabels(summaryHeaders());
    f.grdCheck->verticalHeader()->hide();
    f.grdCheck->setEditTriggers(QAbstractItemView::NoEditTriggers);
    f.grdCheck->setSelectionBehavior(QAbstractItemView::SelectRows);
    f.grdCheck->setSelectionMode(QAbstractItemView::SingleSelection);
    f.grdCheck->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The empty table says what to do, until a check fills it.
    auto *hint = new QLabel(CommissioningPage::tr("在客户端列表中选中模块，然后点击“开始检查”"));
    hint->setObjectName(QStringLiteral("lblCheckHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    // A layout on the viewport lays the hint over the area where the rows would be and makes it
    // the viewport's child.
    auto *hintLayout = new QVBoxLayout(f.grdCheck->viewport());
    hintLayout->addWidget(hint);
    QTableWidget *grid = f.grdCheck;
    // The pointers are captured by value because the lambda outlives this function; a reference to
    // the local variables would dangle at the first signal.
    const auto follow = [grid, hint] {
        const bool empty = grid->rowCount() == 0;
        hint->setVisible(empty);
        grid->setAccessibleDescription(empty ? hint->text() : QString());
    };
    QAbstractItemModel *m = grid->model();
    // The label is the context object, so the connections end when it is deleted. The signals come
    // after the model has changed, so rowCount already gives the new count.
    QObject::connect(m, &QAbstractItemModel::rowsInserted, hint, follow);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, hint, follow);
    QObject::connect(m, &QAbstractItemModel::modelReset, hint, follow);
    // An empty table has sent no signal yet, so the first state is set by hand.
    follow();

    auto *detailLabel = new QLabel(CommissioningPage::tr("行详情"), page);
    f.txtCheckDetail = new QPlainTextEdit(page);
    f.txtCheckDetail->setObjectName(QStringLiteral("txtCheckDetail"));
    f.txtCheckDetail->setAccessibleName(CommissioningPage::tr("行详情"));
    f.txtCheckDetail->setReadOnly(true);
    detailLabel->setBuddy(f.txtCheckDetail);

    auto *controls = new QHBoxLayout;
    controls->addWidget(f.cmdStartCheck);
    controls->addWidget(f.cmdStopCheck);
    controls->addWidget(f.prgCheck, 1);
    controls->addWidget(f.lblCheckStep);
    f.lblCheckVerdict = new QLabel(page);
    f.lblCheckVerdict->setObjectName(QStringLiteral("lblCheckVerdict"));
    f.lblCheckVerdict->setAccessibleName(CommissioningPage::tr("验收结论"));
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
    // Spare height is shared three to one between the table and the details.
    layout->addWidget(f.grdCheck, 3);
    layout->addWidget(detailLabel);
    layout->addWidget(f.txtCheckDetail, 1);
    layout->addWidget(buildSignOff(page, f));
    return page;
}

} // namespace kx
