#pragma once
// Page "调试验收": the guided check of the selected module, its results table with the details
// of a row, the compare with a serial list file and the report export.

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

namespace kx {

struct CommissioningForm {
    QWidget *page = nullptr;
    QPushButton *cmdStartCheck = nullptr; // "开始检查"
    QPushButton *cmdStopCheck = nullptr;  // "停止": ends the check after the step that runs
    QProgressBar *prgCheck = nullptr;     // steps done of the check's steps
    QLabel *lblCheckStep = nullptr;       // what the check does now, or how it ended
    QLabel *lblCheckModule = nullptr;     // the module checked: endpoint and address
    QTableWidget *grdCheck = nullptr;     // one row per channel
    QPlainTextEdit *txtCheckDetail = nullptr;
    QPushButton *cmdCompareFile = nullptr;  // "与文件比较"
    QPushButton *cmdExportReport = nullptr; // "导出报告"
    QLabel *lblCheckVerdict = nullptr;      // "验收结论：合格" / "验收结论：不合格"
    // The sign-off the report prints with signature lines.
    QLineEdit *txtSignSite = nullptr;         // "现场"
    QLineEdit *txtSignBin = nullptr;          // "仓号"
    QLineEdit *txtSignCables = nullptr;       // "电缆名称", in channel order
    QLabel *lblSignOperator = nullptr;        // the logged-in user
    QLineEdit *txtSignWitness = nullptr;      // "见证人"
    QPlainTextEdit *txtSignRemarks = nullptr; // "备注"
};

QWidget *buildCommissioningPage(CommissioningForm &form);

} // namespace kx
