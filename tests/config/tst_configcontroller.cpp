#include "acquisition/valuegrid.h"
#include "app/mainwindow.h"
#include "config/configcontroller.h"
#include "protocol/codec.h"
#include "session/dialogs.h"
#include "session/indicator.h"
#include "session/session.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QtWidgets>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace kx;

namespace {

const QByteArray kReadFrame = QByteArray::fromHex("FA 25 02 00 00 01 99 FE");
const QString kNoClient = QStringLiteral("无客户端接入，请检查服务器端是否启动及客户端是否上电！");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A window with its settings in a directory of its own and, when asked, one module: a
// plain socket that records what it receives and sends what the test gives it.
struct Rig {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    QTcpSocket module;
    QByteArray received;

    explicit Rig(const QByteArray &modSet = {})
    {
        if (!modSet.isEmpty())
            writeFile(dir.filePath("ModSet.set"), modSet);
        window = std::make_unique<MainWindow>(
            MainWindowOptions{dir.path(), QStringList{"127.0.0.2;255.255.255.255"}, &dialogs});
        QObject::connect(&module, &QTcpSocket::readyRead, [this] { received += module.readAll(); });
    }
    MainForm &f() { return window->form(); }
    Session &s() { return window->session(); }
    QString modSetPath() const { return dir.filePath("ModSet.set"); }

    bool connectModule()
    {
        if (!s().server().listen("127.0.0.1", 0))
            return false;
        module.connectToHost("127.0.0.1", s().server().serverPort());
        return QTest::qWaitFor([this] { return f().List1->count() == 1 && f().List1->currentItem(); });
    }
    // True when the next bytes to arrive at the module are exactly `frame`, so nothing was
    // sent before it.
    bool nextFrameIs(const QByteArray &frame)
    {
        if (!QTest::qWaitFor([&] { return received.size() >= frame.size(); }))
            return false;
        const bool same = received == frame;
        received.clear();
        return same;
    }
};

QLineEdit *setBox(QLineEdit *box, const QString &text)
{
    box->setText(text);
    return box;
}

} // namespace

class tst_ConfigController : public QObject {
    Q_OBJECT
private slots:
    void withoutClient_data();
    void withoutClient();
    void changeMarksGroupOneRed();
    void readSendsFixedFrame();
    void changeFrame_data();
    void changeFrame();
    void refused_data();
    void refused();
    void replies_data();
    void replies();
    void laterRepliesRewrite();
    void replyTextBesideOtherWrites_data();
    void replyTextBesideOtherWrites();
    void save_data();
    void save();
    void saveDuringRead();
    void saveRefused_data();
    void saveRefused();
    void saveWriteFails_data();
    void saveWriteFails();
};

void tst_ConfigController::withoutClient_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("read at start") << false << 0 << 0;
    QTest::newRow("read after a serial read-back") << false << 3 << 3;
    QTest::newRow("read after a temperature read") << false << 1 << 1;
    QTest::newRow("change") << true << 1 << 15;
}

void tst_ConfigController::withoutClient()
{
    QFETCH(bool, change);
    QFETCH(int, before);
    QFETCH(int, after);
    Rig rig;
    rig.s().pendingCommand = qint16(before);
    rig.f().Timer2->start(60000);
    rig.f().Timer7->start(60000);
    rig.f().txtState->setPlainText("old reply");
    QTest::mouseClick(change ? rig.f().cmdChangeID : rig.f().cmdReadAdd, Qt::LeftButton);

    QCOMPARE(rig.s().pendingCommand, qint16(after));
    QCOMPARE(rig.dialogs.texts(), QStringList{kNoClient});
    QCOMPARE(rig.dialogs.messages[0].title, QStringLiteral("软件提示"));
    QVERIFY(!rig.f().Timer2->isActive());
    QVERIFY(!rig.f().Timer7->isActive());
    QCOMPARE(rig.f().txtState->toPlainText(), QString());
    QCOMPARE(rig.f().txtCommand->text(), QString());
}

void tst_ConfigController::changeMarksGroupOneRed()
{
    Rig rig("1,2,3,1\r\n");
    // The three boxes of group 1 (the sensors per channel) turn red and keep their readings;
    // group 2 stays as it is.
    ValueGrid &grid = *rig.f().grid;
    const QStringList readings{"20.50", "21.50", "22.50"};
    grid.setTexts(1, readings);
    grid.setTexts(2, readings);

    QTest::mouseClick(rig.f().cmdChangeID, Qt::LeftButton);
    QCOMPARE(rig.dialogs.texts(), QStringList{kNoClient});
    QCOMPARE(grid.positions(), 3);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(grid.txtValue(1, k).colour(), kRed);
        QCOMPARE(grid.txtValue(1, k).text(), readings[k]);
        QCOMPARE(grid.txtValue(2, k).colour(), kBlack);
    }
}

void tst_ConfigController::readSendsFixedFrame()
{
    Rig rig;
    QVERIFY(rig.connectModule());
    // Nothing of the boxes goes into this frame.
    setBox(rig.f().txtSetID[0], "abc");
    setBox(rig.f().txtSetID[1], "999");
    setBox(rig.f().txtStationID, "x");
    setBox(rig.f().txtObjChnid, "3");
    rig.s().bringToFront(Indicator::Image::Yellow);
    QTest::mouseClick(rig.f().cmdReadAdd, Qt::LeftButton);

    QVERIFY(rig.nextFrameIs(kReadFrame));
    QCOMPARE(rig.f().txtCommand->text(), QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(rig.s().sentFrameText, QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(rig.s().pendingCommand, qint16(ConfigController::kReadAddressCode));
    QCOMPARE(rig.f().Picture2->front(), Indicator::Image::Connected);
    QVERIFY(rig.dialogs.messages.isEmpty());
}

void tst_ConfigController::changeFrame_data()
{
    QTest::addColumn<QString>("oldAddress");
    QTest::addColumn<QString>("newAddress");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("1 to 2") << "1"
                            << "2" << QByteArray::fromHex("01 06 0B 00 00 02 0A 2F");
    QTest::newRow("1 to 5") << "1"
                            << "5" << QByteArray::fromHex("01 06 0B 00 00 05 4B ED");
    QTest::newRow("fractions rounded down") << "1.9"
                                            << "5.99" << QByteArray::fromHex("01 06 0B 00 00 05 4B ED");
    QTest::newRow("byte ends") << "255"
                               << "0" << QByteArray::fromHex("FF 06 0B 00 00 00 9E 30");
    QTest::newRow("wildcard as the old address") << "250"
                                                 << "7" << QByteArray::fromHex("FA 06 0B 00 00 07 DF A7");
}

void tst_ConfigController::changeFrame()
{
    QFETCH(QString, oldAddress);
    QFETCH(QString, newAddress);
    QFETCH(QByteArray, frame);
    Rig rig;
    QVERIFY(rig.connectModule());
    setBox(rig.f().txtSetID[0], oldAddress);
    setBox(rig.f().txtSetID[1], newAddress);
    setBox(rig.f().txtObjChnid, "1");
    QTest::mouseClick(rig.f().cmdChangeID, Qt::LeftButton);

    QVERIFY(rig.nextFrameIs(frame));
    QCOMPARE(rig.f().txtCommand->text(), BuildFrameText(frame));
    QCOMPARE(rig.s().pendingCommand, qint16(ConfigController::kChangeAddressCode));
    QVERIFY(rig.dialogs.messages.isEmpty());
}

void tst_ConfigController::refused_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("oldAddress");
    QTest::addColumn<QString>("newAddress");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString app = kAppTitle;
    const QString box = QStringLiteral("软件提示");
    const QString wrongChannel = QStringLiteral("请指定正确的模块及通道编号");
    const QString channelBox = QStringLiteral("请在“通道号”中输入0到255之间的数字");
    QTest::newRow("read, channel 0") << false << "0"
                                     << "1"
                                     << "1" << app << wrongChannel;
    QTest::newRow("read, channel 0.5 is 0") << false << "0.5"
                                            << "1"
                                            << "1" << app << wrongChannel;
    QTest::newRow("read, channel no number") << false << "abc"
                                             << "1"
                                             << "1" << box << channelBox;
    QTest::newRow("read, channel 256") << false << "256"
                                       << "1"
                                       << "1" << box << channelBox;
    QTest::newRow("change, channel 0") << true << "0"
                                       << "1"
                                       << "5" << app << wrongChannel;
    QTest::newRow("change, channel -0.5 is -1") << true << "-0.5"
                                                << "1"
                                                << "5" << box << channelBox;
    QTest::newRow("change, channel checked before the addresses") << true << "0"
                                                                  << "x"
                                                                  << "x" << app << wrongChannel;
    QTest::newRow("change, old address no number")
        << true << "1"
        << "abc"
        << "5" << box << QStringLiteral("请在“将地址”中输入0到255之间的数字");
    QTest::newRow("change, old address 256")
        << true << "1"
        << "256"
        << "5" << box << QStringLiteral("请在“将地址”中输入0到255之间的数字");
    QTest::newRow("change, new address empty")
        << true << "1"
        << "1"
        << "" << box << QStringLiteral("请在“改为”中输入0到255之间的数字");
    QTest::newRow("change, new address -0.5")
        << true << "1"
        << "1"
        << "-0.5" << box << QStringLiteral("请在“改为”中输入0到255之间的数字");
}

void tst_ConfigController::refused()
{
    QFETCH(bool, change);
    QFETCH(QString, channel);
    QFETCH(QString, oldAddress);
    QFETCH(QString, newAddress);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Rig rig;
    QVERIFY(rig.connectModule());
    setBox(rig.f().txtObjChnid, channel);
    setBox(rig.f().txtSetID[0], oldAddress);
    setBox(rig.f().txtSetID[1], newAddress);
    rig.s().sentFrameText = "01 03 00 00 00 01 84 0A ";
    QTest::mouseClick(change ? rig.f().cmdChangeID : rig.f().cmdReadAdd, Qt::LeftButton);

    QCOMPARE(rig.dialogs.texts(), QStringList{text});
    QCOMPARE(rig.dialogs.messages[0].title, title);
    QCOMPARE(rig.s().sentFrameText, QString());
    QCOMPARE(rig.f().txtCommand->text(), QString());
    QCOMPARE(rig.s().pendingCommand,
             qint16(change ? ConfigController::kChangeAddressCode : ConfigController::kReadAddressCode));

    // The refused command sent nothing: the next command's frame is the first thing to arrive.
    setBox(rig.f().txtObjChnid, "1");
    QTest::mouseClick(rig.f().cmdReadAdd, Qt::LeftButton);
    QVERIFY(rig.nextFrameIs(kReadFrame));
}

void tst_ConfigController::replies_data()
{
    QTest::addColumn<bool>("change");
    // A whole reply (its CRC added) comes through the connection; a short one, which the
    // connection never hands on, is given to the dispatcher directly.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QByteArray>("reply");
    // txtCurrentAdd, txtStationID, txtObjStationID, txtSta, txtSearchAdd; "99" where untouched.
    QTest::addColumn<QStringList>("boxes");

    const QStringList untouched{"99", "99", "99", "99", "99"};
    QTest::newRow("read") << false << true << QByteArray::fromHex("01 25 02 07 00")
                          << QStringList{"7", "7", "7", "7", "7"};
    QTest::newRow("read, 250 without leading zeros") << false << true << QByteArray::fromHex("FA 25 02 FA 00")
                                                     << QStringList{"250", "250", "250", "250", "250"};
    QTest::newRow("read, answer of a change")
        << false << true << QByteArray::fromHex("01 06 0B 07 00 07") << untouched;
    QTest::newRow("read, three bytes") << false << false << QByteArray::fromHex("01 25 02") << untouched;
    QTest::newRow("change, address 0, search box kept")
        << true << true << QByteArray::fromHex("01 06 0B 00") << QStringList{"0", "0", "0", "0", "99"};
    QTest::newRow("change, address 5")
        << true << true << QByteArray::fromHex("05 06 0B 05 00 05") << QStringList{"5", "5", "5", "5", "99"};
    QTest::newRow("change, answer of a read")
        << true << true << QByteArray::fromHex("01 25 02 07 00") << untouched;
    QTest::newRow("change, error answer") << true << true << QByteArray::fromHex("01 86 02") << untouched;
    QTest::newRow("change, two bytes") << true << false << QByteArray::fromHex("01 06") << untouched;
}

// What the box shows when something else writes it after a reply and before the reply's text
// is drawn: the same as had the text been there at once. The newest of two replies wins.
void tst_ConfigController::replyTextBesideOtherWrites_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("shown");
    const QString hex = ReplyText(QByteArray::fromHex("01 25 02"));
    QTest::newRow("nothing") << "" << hex;
    QTest::newRow("cleared") << "clear" << "";
    QTest::newRow("another text") << "set" << "other";
    QTest::newRow("a line added") << "append" << hex + "no select client\n";
    QTest::newRow("a newer reply") << "reply" << ReplyText(QByteArray::fromHex("01 06"));
}

void tst_ConfigController::replyTextBesideOtherWrites()
{
    QFETCH(QString, write);
    QFETCH(QString, shown);
    Rig rig;
    MainForm &f = rig.f();
    f.txtState->setPlainText("old");
    rig.s().doWithData(QByteArray::fromHex("01 25 02"));
    if (write == "clear")
        f.txtState->clear();
    else if (write == "set")
        f.txtState->setPlainText("other");
    else if (write == "append")
        rig.s().appendState("no select client\r\n");
    else if (write == "reply")
        rig.s().doWithData(QByteArray::fromHex("01 06"));
    QTest::qWait(50);
    QCOMPARE(f.txtState->toPlainText(), shown);
    if (write != "append") // a reply's text is shown from its start
        QCOMPARE(f.txtState->textCursor().position(), 0);
}

void tst_ConfigController::replies()
{
    QFETCH(bool, change);
    QFETCH(bool, whole);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, boxes);
    Rig rig;
    QVERIFY(rig.connectModule());
    MainForm &f = rig.f();
    const QList<QLineEdit *> reported{f.txtCurrentAdd, f.txtStationID, f.txtObjStationID, f.txtSta,
                                      f.txtSearchAdd};
    const QList<QLineEdit *> neverWritten{f.txtSetID[0], f.txtInputAddid, f.txtDoADDress};
    for (QLineEdit *box : reported + neverWritten)
        box->setText("99");
    setBox(f.txtObjChnid, "1");
    QTest::mouseClick(change ? f.cmdChangeID : f.cmdReadAdd, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return rig.received.size() == 8; }));

    rig.s().bringToFront(Indicator::Image::Yellow);
    QSignalSpy handled(&rig.s(), &Session::replyHandled);
    if (whole) {
        const CrcBytes crc = Crc16(reply, int(reply.size()) - 1);
        reply.append(char(crc.low)).append(char(crc.high));
        rig.module.write(reply);
    } else {
        rig.s().doWithData(reply);
    }
    QTRY_COMPARE(handled.count(), 1);

    QStringList got;
    for (QLineEdit *box : reported)
        got << box->text();
    QCOMPARE(got, boxes);
    for (QLineEdit *box : neverWritten)
        QCOMPARE(box->text(), QStringLiteral("99"));
    // The box takes the reply's text once the window has drawn what the reply changed.
    QTRY_COMPARE(f.txtState->toPlainText(), ReplyText(reply));
    QCOMPARE(f.Picture2->front(), Indicator::Image::Connected);
    QVERIFY(rig.dialogs.messages.isEmpty());
}

void tst_ConfigController::laterRepliesRewrite()
{
    Rig rig;
    QVERIFY(rig.connectModule());
    setBox(rig.f().txtObjChnid, "1");
    QTest::mouseClick(rig.f().cmdReadAdd, Qt::LeftButton);
    QSignalSpy handled(&rig.s(), &Session::replyHandled);
    rig.module.write(QByteArray::fromHex("01 25 02 07 00 B1 3C"));
    QTRY_COMPARE(handled.count(), 1);
    rig.module.write(QByteArray::fromHex("01 25 02 09 00 B5 5C"));
    QTRY_COMPARE(handled.count(), 2);
    QCOMPARE(rig.f().txtCurrentAdd->text(), QStringLiteral("9"));
    QCOMPARE(rig.f().txtSearchAdd->text(), QStringLiteral("9"));
}

void tst_ConfigController::save_data()
{
    QTest::addColumn<QStringList>("texts"); // address, modules, channels, sensors
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("design texts, ten bytes")
        << QStringList{"1", "1", "1", "40"} << QByteArray("1,1,40,1\r\n");
    QTest::newRow("field order") << QStringList{"5", "3", "4", "40"} << QByteArray("5,4,40,3\r\n");
    QTest::newRow("2.7 channels written as 2")
        << QStringList{"1", "1", "2.7", "40"} << QByteArray("1,2,40,1\r\n");
    QTest::newRow("upper ends, module count untested")
        << QStringList{"250", "1000", "10", "160"} << QByteArray("250,10,160,1000\r\n");
}

void tst_ConfigController::save()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, file);
    Rig rig("9,2,30,4\r\n");
    MainForm &f = rig.f();
    const QList<QLineEdit *> addressBoxes{f.txtStationID,  f.txtObjStationID, f.txtSetID[0],  f.txtSta,
                                          f.txtInputAddid, f.txtSearchAdd,    f.txtCurrentAdd};
    QStringList addressTexts;
    for (QLineEdit *box : addressBoxes)
        addressTexts << box->text();
    f.txtDoADDress->setText(texts[0]);
    f.txtModuleNum->setText(texts[1]);
    f.txtChnnelNum->setText(texts[2]);
    f.txtMaxofSensor->setText(texts[3]);
    QTest::mouseClick(f.cmdSaveSet, Qt::LeftButton);

    QCOMPARE(readFile(rig.modSetPath()), file);
    QCOMPARE(rig.dialogs.texts(), QStringList{QStringLiteral("设备初始设置保存成功")});
    QCOMPARE(rig.dialogs.messages[0].title, QStringLiteral("系统提示"));
    // Channel and sensor counts apply at once (no read runs); the address and module count
    // held since start-up wait for the next start.
    const ModuleSettings &held = rig.s().settings;
    const QList<QByteArray> saved = file.trimmed().split(',');
    QCOMPARE(QList<int>({held.defaultAddress, held.channelCount, held.sensorsPerChannel, held.moduleCount}),
             QList<int>({9, saved[1].toInt(), saved[2].toInt(), 4}));
    QCOMPARE(f.grid->shownGroups(), saved[1].toInt());
    QVERIFY(f.grid->positions() >= saved[2].toInt());
    QCOMPARE(f.txtDataLength->text(), QString::fromLatin1(saved[2]));
    QStringList after;
    for (QLineEdit *box : addressBoxes)
        after << box->text();
    QCOMPARE(after, addressTexts);
    QCOMPARE(f.txtChnnelNum->text(), texts[2]);
    QCOMPARE(QDir(rig.dir.path()).entryList({"ModSet.set*"}, QDir::Files), QStringList{"ModSet.set"});
}

void tst_ConfigController::saveDuringRead()
{
    // A read that runs keeps the grid it started with; the saved layout follows once it ends.
    Rig rig("9,2,30,4\r\n");
    MainForm &f = rig.f();
    QVERIFY(rig.connectModule());
    QCOMPARE(f.grid->shownGroups(), 2);
    bool saved = false;
    int groupsWhileRead = 0;
    QTimer::singleShot(100, &rig.s(), [&] {
        QVERIFY(rig.s().isWaiting());
        f.txtChnnelNum->setText("5");
        f.txtMaxofSensor->setText("12");
        QTest::mouseClick(f.cmdSaveSet, Qt::LeftButton);
        saved = true;
        groupsWhileRead = f.grid->shownGroups();
    });
    f.cmdOnceDo1->click(); // the module never answers: two channel waits run out
    QVERIFY(saved);
    QCOMPARE(readFile(rig.modSetPath()), QByteArray("9,5,12,4\r\n"));
    QCOMPARE(groupsWhileRead, 2);
    QTRY_COMPARE(f.grid->shownGroups(), 5);
    QCOMPARE(rig.s().settings.sensorsPerChannel, 12);
    QCOMPARE(f.txtDataLength->text(), QStringLiteral("12"));
}

void tst_ConfigController::saveRefused_data()
{
    QTest::addColumn<QStringList>("texts"); // address, modules, channels, sensors
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString app = kAppTitle;
    const QString channels = QStringLiteral("模块通道数最大为1，最大为10，请检查后再保存");
    QTest::newRow("10.5 channels") << QStringList{"1", "1", "10.5", "40"} << app << channels;
    QTest::newRow("only the first failing test") << QStringList{"300", "1", "0", "161"} << app << channels;
    QTest::newRow("address 251") << QStringList{"251", "1", "1", "40"} << app
                                 << QStringLiteral("设备地址最小值为1，最大为250，请检查后再保存");
    QTest::newRow("sensors 161") << QStringList{"1", "1", "1", "161"} << app
                                 << QStringLiteral("一个通道最多接传感器数为160，最少为1，请检查后再保存");
    QTest::newRow("sensors no number") << QStringList{"1", "1", "1", "forty"} << QStringLiteral("软件提示")
                                       << QStringLiteral("请在“每个通道支持传感器数”中输入1到160之间的数字");
    QTest::newRow("module count beyond 16 bits")
        << QStringList{"1", "40000", "1", "40"} << QStringLiteral("软件提示")
        << QStringLiteral("请在“模块总数”中输入-32768到32767之间的数字");
}

void tst_ConfigController::saveRefused()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Rig rig("9,2,30,4\r\n");
    MainForm &f = rig.f();
    f.txtDoADDress->setText(texts[0]);
    f.txtModuleNum->setText(texts[1]);
    f.txtChnnelNum->setText(texts[2]);
    f.txtMaxofSensor->setText(texts[3]);
    QTest::mouseClick(f.cmdSaveSet, Qt::LeftButton);

    QCOMPARE(rig.dialogs.texts(), QStringList{text});
    QCOMPARE(rig.dialogs.messages[0].title, title);
    QCOMPARE(readFile(rig.modSetPath()), QByteArray("9,2,30,4\r\n"));
}

void tst_ConfigController::saveWriteFails_data()
{
    QTest::addColumn<bool>("sizeLimit");
    // The file system refuses the bytes (as on a full disk): the old file stays whole.
    QTest::newRow("file size limit") << true;
    // The directory went away after start-up.
    QTest::newRow("directory gone") << false;
}

void tst_ConfigController::saveWriteFails()
{
    QFETCH(bool, sizeLimit);
    Rig rig("9,2,30,4\r\n");
    MainForm &f = rig.f();
    f.txtDoADDress->setText("5");
    f.txtModuleNum->setText("3");
    f.txtChnnelNum->setText("4");
    f.txtMaxofSensor->setText("40");

    if (sizeLimit) {
        // Writing past RLIMIT_FSIZE fails with EFBIG, for root too, once SIGXFSZ is ignored.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 4;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QTest::mouseClick(f.cmdSaveSet, Qt::LeftButton);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(readFile(rig.modSetPath()), QByteArray("9,2,30,4\r\n"));
        QCOMPARE(QDir(rig.dir.path()).entryList({"ModSet.set*"}, QDir::Files), QStringList{"ModSet.set"});
    } else {
        // The history's writer thread keeps its journal files in the same directory and may be
        // writing one while the directory goes: try again until it is gone.
        QTRY_VERIFY(rig.dir.remove() || !QFileInfo::exists(rig.dir.path()));
        QTest::mouseClick(f.cmdSaveSet, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(rig.modSetPath()));
    }

    QCOMPARE(rig.dialogs.messages.size(), 1);
    QCOMPARE(rig.dialogs.messages[0].title, QStringLiteral("系统提示"));
    const QString text = rig.dialogs.messages[0].text;
    // The cause in Chinese, the system's own words in brackets behind it.
    static const QRegularExpression said(QStringLiteral("^设备初始设置保存失败：[^（A-Za-z]+（[^）]+）$"));
    QVERIFY2(said.match(text).hasMatch(), qPrintable(text));
    // A missing directory is a cause the tool knows.
    if (!sizeLimit)
        QVERIFY2(text.startsWith(QStringLiteral("设备初始设置保存失败：文件或目录不存在（")),
                 qPrintable(text));
}

QTEST_MAIN(tst_ConfigController)
#include "tst_configcontroller.moc"
