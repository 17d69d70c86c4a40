#include "serials/serialspage.h"

#include "session/mainform.h"
#include "session/twips.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace kx {

// The texts of the page "传感器设置".
struct SerialsPage {
    Q_DECLARE_TR_FUNCTIONS(kx::SerialsPage)
};

namespace {
QTextEdit *makeRichBox(QWidget *parent, const char *name, QRect geometry, const QString &accessibleName)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setAccessibleName(accessibleName);
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box;
}
} // namespace

QWidget *buildSerialsPage(MainForm &f)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageSensors"));

    f.frmView = makeFrame(page, "frmView", SerialsPage::tr("状态观察窗"), twRect(100, 60, 9400, 8600));
    f.txtShowID = makeRichBox(f.frmView, "txtShowID", twRect(120, 330, 560, 7500), SerialsPage::tr("行号"));
    f.txtShowID->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.txtShowID->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.txtShowID->hide();
    f.txtSn = makeRichBox(f.frmView, "txtSn", twRect(700, 330, 8580, 7500), SerialsPage::tr("状态观察窗"));
    f.cmdClearSn =
        makeButton(f.frmView, "cmdClearSn", SerialsPage::tr("清空观察窗"), twRect(7480, 7950, 1800, 450));

    const double x0 = 9700;
    const double w = 14800;
    auto row = [](QWidget *parent, const char *name, const QString &label, const QString &text, double x,
                  double y, double labelWidth, bool centred) {
        makeLabel(parent, label, twRect(x, y + 60, labelWidth, 300));
        return makeBox(parent, name, text, twRect(x + labelWidth, y, 1000, 360), label, centred);
    };

    f.Frame4 = makeFrame(page, "Frame4", SerialsPage::tr("传感器序列号自动搜索"), twRect(x0, 60, w, 1000));
    f.txtSearchAdd =
        row(f.Frame4, "txtSearchAdd", SerialsPage::tr("地址"), QStringLiteral("1"), 200, 420, 700, true);
    f.txtSearchChannel = row(f.Frame4, "txtSearchChannel", SerialsPage::tr("通道号"), QStringLiteral("1"),
                             2200, 420, 800, true);
    f.txtSearchNum =
        row(f.Frame4, "txtSearchNum", SerialsPage::tr("通道数"), QStringLiteral("1"), 4300, 420, 800, true);
    f.cmdAutoSearch =
        makeButton(f.Frame4, "cmdAutoSearch", SerialsPage::tr("自动搜索"), twRect(6500, 390, 1500, 420));

    f.Frame9 = makeFrame(page, "Frame9", SerialsPage::tr("写传感器序列号"), twRect(x0, 1160, w, 1400));
    f.txtObjStationID =
        row(f.Frame9, "txtObjStationID", SerialsPage::tr("地址"), QStringLiteral("1"), 200, 420, 700, true);
    f.txtObjChnid =
        row(f.Frame9, "txtObjChnid", SerialsPage::tr("通道号"), QStringLiteral("1"), 2200, 420, 800, true);
    f.txtSensorReadID = row(f.Frame9, "txtSensorReadID", SerialsPage::tr("位置编号"), QStringLiteral("1"),
                            4300, 420, 1000, false);
    f.cmdAutoInput =
        makeButton(f.Frame9, "cmdAutoInput", SerialsPage::tr("手动读入"), twRect(6500, 390, 1500, 420));
    makeLabel(f.Frame9, SerialsPage::tr("操作前请确保传感器已接入到需要操作的设备指定通道"),
              twRect(200, 900, 9000, 300));

    f.Frame13 = makeFrame(page, "Frame13", SerialsPage::tr("读传感器序列号"), twRect(x0, 2660, w, 1000));
    f.txtSta = row(f.Frame13, "txtSta", SerialsPage::tr("地址"), QStringLiteral("01"), 200, 420, 700, false);
    f.txtChnId =
        row(f.Frame13, "txtChnId", SerialsPage::tr("通道号"), QStringLiteral("01"), 2200, 420, 800, false);
    f.TXTsensorID = row(f.Frame13, "TXTsensorID", SerialsPage::tr("读取总数"), QStringLiteral("20"), 4300,
                        420, 1000, false);
    f.cmdReadSensorID =
        makeButton(f.Frame13, "cmdReadSensorID", SerialsPage::tr("读序列号"), twRect(6500, 390, 1500, 420));
    f.cmdSaveSn =
        makeButton(f.Frame13, "cmdSaveSn", SerialsPage::tr("保存序列号"), twRect(8150, 390, 1700, 420));

    f.Frame16 =
        makeFrame(page, "Frame16", SerialsPage::tr("批量导入序列号到设备"), twRect(x0, 3760, w, 3300));
    f.cmdOpenFile =
        makeButton(f.Frame16, "cmdOpenFile", SerialsPage::tr("从文件导入"), twRect(200, 400, 1700, 420));
    f.Frame15 =
        makeFrame(f.Frame16, "Frame15", SerialsPage::tr("序列号校对窗口"), twRect(2100, 250, 6300, 1700));
    f.Frame15->setAccessibleName(SerialsPage::tr("序列号校对窗口")); // else it reads as Frame16
    makeLabel(f.Frame15, SerialsPage::tr("64位一线传感器序列号"), twRect(150, 330, 3000, 300));
    makeLabel(f.Frame15, SerialsPage::tr("(十六进制)"), twRect(3300, 330, 1600, 300));
    for (int d = 0; d < 8; ++d) {
        const QByteArray name = "txtSenseSn_" + QByteArray::number(d);
        const double x = 300 + (d % 4) * 1450;
        const double y = 700 + (d / 4) * 450;
        f.txtSenseSn[size_t(d)] =
            makeBox(f.Frame15, name.constData(), d == 0 ? QStringLiteral("40") : QStringLiteral("0"),
                    twRect(x, y, 1100, 360), SerialsPage::tr("64位一线传感器序列号 %1").arg(d + 1), true);
    }
    f.txtInputAddid =
        row(f.Frame16, "txtInputAddid", SerialsPage::tr("地址"), QStringLiteral("1"), 200, 2150, 700, false);
    f.txtObjChannelID = row(f.Frame16, "txtObjChannelID", SerialsPage::tr("通道号"), QStringLiteral("01"),
                            2100, 2150, 800, false);
    f.txtObjSensorid = row(f.Frame16, "txtObjSensorid", SerialsPage::tr("传感器序号"), QStringLiteral("01"),
                           4100, 2150, 1300, false);
    f.txtTimer5 = row(f.Frame16, "txtTimer5", SerialsPage::tr("定时时长"), QStringLiteral("600"), 6600, 2150,
                      1000, false);
    f.cmdFirst = makeButton(f.Frame16, "cmdFirst", SerialsPage::tr("第一个"), twRect(8700, 400, 1400, 420));
    f.cmdWriteNext =
        makeButton(f.Frame16, "cmdWriteNext", SerialsPage::tr("下一个"), twRect(10250, 400, 1400, 420));
    f.cmdWriteAllSn =
        makeButton(f.Frame16, "cmdWriteAllSn", SerialsPage::tr("自动导入"), twRect(8700, 950, 1400, 420));
    f.cmdStopWrite =
        makeButton(f.Frame16, "cmdStopWrite", SerialsPage::tr("停止导入"), twRect(10250, 950, 1400, 420));
    return page;
}

} // namespace kx
