// The serial-number commands on a whole window, against a bare socket standing in for a module.

#include "serialsfixture.h"
#include "session/connectioncontroller.h"

#include <QScopeGuard>
#include <QTranslator>
#include <sys/stat.h>

using namespace kx;
using namespace kxtest;

// Lets MsgAnswer be the type of a test table column. The macro specialises a Qt template and
// therefore has to stand outside the namespaces.
Q_DECLARE_METATYPE(kx::MsgAnswer)

namespace {
// These wordings are compared character by character with what the dialogs received, so a changed
// text in the window has to be changed here as well.
const QString kNoClient = QStringLiteral("无客户端接入，请检查服务器端是否启动及客户端是否上电！");
const QString kBadChannel = QStringLiteral("请指定正确的模块及通道编号");
const QString kImportFirst = QStringLiteral("请按正确的格式，先导入正确的传感器序列号");
const QString kBadFile = QStringLiteral("输入的文件数据格式有误！请检查");
const QString kLast = QStringLiteral("已是最后一个了");
const QString kDone = QStringLiteral("操作结束");
const QString kHexBox = QStringLiteral("请在“64位一线传感器序列号”中输入00到FF之间的十六进制数");

// Each arg() fills the lowest placeholder still left, so label, min and max go in one after the
// other. rangeMessage("定时时长", 1, 65535) gives 请在“定时时长”中输入1到65535之间的数字. A label that itself
// contained %2 would upset the later replacements.
QString rangeMessage(const char *label, int min = 0, int max = 255)
{
    return QStringLiteral("请在“%1”中输入%2到%3之间的数字").arg(QString::fromUtf8(label)).arg(min).arg(max);
}

// What a module answers to a write frame: its status byte is the first byte it stored.
QByteArray ackFor(const QByteArray &frame)
{
    // Byte 5 of a write frame is the first serial byte and byte 4 the position. A frame starting
    // 01 22 0C 01 03 28 is answered with 01 22 0C 28 03 and a CRC, which reads as success because
    // the status byte is 28.
    return withCrc(QByteArray(1, frame[0]) + hex("22 0C") + frame[5] + frame[4]);
}

// Every line gets its own CRLF, the last one too, because that is how the text window ends its
// lines.
QString lines(std::initializer_list<const char *> list)
{
    QString t;
    for (const char *l : list)
        t += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return t;
}
} // namespace

// A test builds its own window, usually lets a FakeModule connect to it, clicks buttons and looks
// at three places: the bytes the module received, the boxes of the form, and the dialogs that were
// recorded instead of shown. pendingCommand decides how a reply is read: 10 is search, 2 read-in,
// 3 read-back and 6 write. Tests that need only the reply handling set it themselves and pass
// bytes to doWithData(), which skips the connection. A refused command is often proven by sending
// a good one afterwards and seeing its frame arrive first.
class tst_Serials : public QObject {
    Q_OBJECT
private slots:
    // Search

    void searchSendsNineBytes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("1/1/1") << "1"
                               << "1"
                               << "1" << hex("01 06 0C 01 01 01 1B 0A 00");
        QTest::newRow("2/3/2") << "2"
                               << "3"
                               << "2" << hex("02 06 0C 03 01 02 FA F8 00");
        // The search boxes round halves to the even neighbour: 2.5 becomes 2, but 3.5 becomes 4.
        // The read-in boxes cut the fraction off instead, so the two commands treat the same text
        // differently.
        QTest::newRow("2.5 rounds to 2") << "2.5"
                                         << "3"
                                         << "2" << hex("02 06 0C 03 01 02 FA F8 00");
        // The closing 00 is added after withCrc(), so the CRC covers only the six bytes before it.
        QTest::newRow("3.5 rounds to 4") << "3.5"
                                         << "1"
                                         << "1" << withCrc(hex("04 06 0C 01 01 01")) + '\0';
    }
    void searchSendsNineBytes()
    {
        QFETCH(QString, address);
        QFETCH(QString, first);
        QFETCH(QString, count);
        QFETCH(QByteArray, frame);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        // In a new window txtShowID is hidden and txtState carries no such text. Both are set up
        // first, because the checks at the end would otherwise pass even if the click changed
        // nothing.
        w.f().txtShowID->show();
        w.f().txtState->setPlainText(QStringLiteral("old"));
        w.f().txtSearchAdd->setText(address);
        w.f().txtSearchChannel->setText(first);
        w.f().txtSearchNum->setText(count);
        w.f().cmdAutoSearch->click();
        QCOMPARE(m.take(9), frame);
        QCOMPARE(w.s().pendingCommand, qint16(10));
        QCOMPARE(w.f().txtCommand->text(), BuildFrameText(frame));
        // The frame text puts a blank after every byte, so it ends in "00 ": the ninth byte is
        // shown as well as sent.
        QVERIFY(w.f().txtCommand->text().endsWith(QLatin1String("00 ")));
        QCOMPARE(w.s().sentFrameText, BuildFrameText(frame));
        QVERIFY(w.f().txtState->toPlainText().isEmpty());
        QVERIFY(w.f().txtShowID->isHidden());
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // A refused box leaves the module without a frame: the next frame it gets is the one of
    // the corrected command.
    void searchRefusesBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-in channel 0") << "txtObjChnid"
                                           << "0" << kAppTitle << kBadChannel;
        // The search also checks the channel box of the read-in. Its fraction is cut off, so 0.7
        // counts as channel 0 and is refused, with another title and wording than the range
        // messages.
        QTest::newRow("read-in channel 0.7") << "txtObjChnid"
                                             << "0.7" << kAppTitle << kBadChannel;
        QTest::newRow("address text") << "txtSearchAdd"
                                      << "abc"
                                      << "软件提示" << rangeMessage("地址");
        QTest::newRow("address 256") << "txtSearchAdd"
                                     << "256"
                                     << "软件提示" << rangeMessage("地址");
        // 255.5 lies halfway and goes to the even 256, which is above the limit. The range is
        // therefore checked on the rounded value, not on the text as typed.
        QTest::newRow("address 255.5 rounds to 256") << "txtSearchAdd"
                                                     << "255.5"
                                                     << "软件提示" << rangeMessage("地址");
        QTest::newRow("first channel empty") << "txtSearchChannel"
                                             << ""
                                             << "软件提示" << rangeMessage("通道号");
        QTest::newRow("count -1") << "txtSearchNum"
                                  << "-1"
                                  << "软件提示" << rangeMessage("通道数");
    }
    void searchRefusesBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        auto *edit = w.window->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        // Keeps the default of the box, so that after the refusal only this box has to be put back
        // for the standard frame 1/1/1 to go out.
        const QString good = edit->text();
        edit->setText(text);
        w.f().cmdAutoSearch->click();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QTEST(w.dialogs.messages[0].title, "title");
        QTEST(w.dialogs.messages[0].text, "message");
        QVERIFY(w.f().txtCommand->text().isEmpty());
        QVERIFY(w.s().sentFrameText.isEmpty());
        edit->setText(good);
        w.f().cmdAutoSearch->click();
        // The bytes arrive in the order they were sent. Had the refused click sent a frame, that
        // frame would be the first nine bytes here.
        QCOMPARE(m.take(9), hex("01 06 0C 01 01 01 1B 0A 00"));
    }

    // Without a selected client the search stops before it touches anything: the pending command
    // and the state text keep their values. The read-in behaves differently, it sets its command
    // and clears the state text first.
    void searchWithoutSelection()
    {
        Window w;
        w.s().pendingCommand = 3;
        w.f().txtState->setPlainText(QStringLiteral("kept"));
        w.f().cmdAutoSearch->click();
        QCOMPARE(w.dialogs.texts(), QStringList{kNoClient});
        QCOMPARE(w.dialogs.messages[0].title, QStringLiteral("软件提示"));
        QCOMPARE(w.s().pendingCommand, qint16(3));
        QCOMPARE(w.f().txtState->toPlainText(), QStringLiteral("kept"));
    }

    void searchReply_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closing"); // imgConnected brought to the front
        // The address is shown as text filled up to two characters, so 1 becomes 01 and x1 stays
        // x1. Channels are numbers counted up from the first one, so a box reading 01 gives 通道1.
        // Sensor counts have at least two digits: 5 is shown as 05 and 160 as 160.
        QTest::newRow("5 and 3") << "1"
                                 << "1"
                                 << "2" << hex("01 06 02 05 03 AA BB")
                                 << lines({"01#设备下：", "通道1 发现传感器个数为：05",
                                           "通道2 发现传感器个数为：03"})
                                 << true;
        QTest::newRow("160 and 0, channel 01")
            << "12"
            << "01"
            << "2" << hex("0C 06 02 A0 00 AA BB")
            << lines({"12#设备下：", "通道1 发现传感器个数为：160", "通道2 发现传感器个数为：00"}) << true;
        QTest::newRow("from channel 9")
            << "1"
            << "9"
            << "2" << hex("01 06 02 07 08 AA BB")
            << lines({"01#设备下：", "通道9 发现传感器个数为：07", "通道10 发现传感器个数为：08"}) << true;
        QTest::newRow("count 0: header only")
            << "1"
            << "1"
            << "0" << hex("01 06 02 05 03 AA BB") << lines({"01#设备下："}) << true;
        QTest::newRow("address text as typed")
            << "x1"
            << "1"
            << "1" << hex("01 06 01 04 AA BB") << lines({"x1#设备下：", "通道1 发现传感器个数为：04"})
            << true;
        // Three channels are asked for and one count arrived. The line for that count is still
        // written, but the indicator does not change to connected, because the reply did not cover
        // all channels.
        QTest::newRow("reply runs out")
            << "1"
            << "1"
            << "3" << hex("01 06 03 05") << lines({"01#设备下：", "通道1 发现传感器个数为：05"}) << false;
        QTest::newRow("header only") << "1"
                                     << "1"
                                     << "2" << hex("01 06") << lines({"01#设备下："}) << false;
    }
    void searchReply()
    {
        QFETCH(QString, address);
        QFETCH(QString, first);
        QFETCH(QString, count);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(bool, closing);
        Window w;
        // The old text is longer than some of the new ones, so anything left over from it would
        // show up in the comparison.
        w.sn().replaceText(QStringLiteral("earlier text\r\nof another command\r\n"));
        w.f().txtSearchAdd->setText(address);
        w.f().txtSearchChannel->setText(first);
        w.f().txtSearchNum->setText(count);
        w.s().pendingCommand = 10;
        // Yellow is put in front first, so that finding the connected image there afterwards is
        // the work of the reply.
        w.s().bringToFront(Indicator::Image::Yellow);
        w.s().doWithData(reply);
        QCOMPARE(w.sn().text(), text);
        // The header is seven characters long in all rows: two for the address and five for #设备下：.
        // rangeProblem() returns an empty text when the range has the given colour and weight,
        // otherwise a description that goes into the failure message.
        const QString head = rangeProblem(w.sn(), 0, 7, kBlack, true);
        QVERIFY2(head.isEmpty(), qPrintable(head));
        const QString body = rangeProblem(w.sn(), 8, w.sn().length(), kBlue, false);
        QVERIFY2(body.isEmpty(), qPrintable(body));
        QCOMPARE(w.f().Picture2->front() == Indicator::Image::Connected, closing);
    }

    // The reply handling reads the boxes when the reply comes.
    void searchCountChangedBeforeTheReply()
    {
        // The frame was sent for one channel and the box is then raised to 3. The reply carries
        // three counts, and all three are listed, so the number of lines follows the box at the
        // time of the reply and not the frame that was sent.
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.f().cmdAutoSearch->click();
        QCOMPARE(m.take(9).size(), 9);
        w.f().txtSearchNum->setText(QStringLiteral("3"));
        m.reply(withCrc(hex("01 06 03 01 02 03")));
        // The reply travels through a real socket, so the text appears only after the event loop
        // has run; a plain QCOMPARE here would look too early.
        QTRY_COMPARE(w.sn().text(), lines({"01#设备下：", "通道1 发现传感器个数为：01",
                                           "通道2 发现传感器个数为：02", "通道3 发现传感器个数为：03"}));
    }

    // The header of a search or read-in is marked as wide as it is worded, in any language.
    void headerMarksFollowTheWording_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("headBold");
        QTest::addColumn<QColor>("bodyColour");
        QTest::addColumn<bool>("bodyBold");
        QTest::newRow("search") << 10 << withCrc(hex("01 06 01 05"))
                                << QStringLiteral("Module 01:\r\nChannel 1: 05 sensors found\r\n") << true
                                << kBlue << false;
        // The weights are reversed between the two commands: a search has a bold header over a
        // plain body, a read-in a plain header over a bold body.
        QTest::newRow("read-in") << 2 << withCrc(hex("01 22 08 28 FE DA 3E 00 00 00 C1"))
                                 << QStringLiteral("Module 01:\r\nChannel 01 position 01 -> serial: OK\r\n"
                                                   "\"28 FE DA 3E 00 00 00 C1\"\r\n")
                                 << false << kBlue << true;
    }
    void headerMarksFollowTheWording()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(bool, headBold);
        QFETCH(QColor, bodyColour);
        QFETCH(bool, bodyBold);
        // Words of another length than the Chinese ones.
        class English : public QTranslator {
        public:
            // A QTranslator with nothing loaded reports itself as empty, and installTranslator()
            // returns false for such a one. The override makes the installation succeed.
            bool isEmpty() const override { return false; }
            QString translate(const char *context, const char *source, const char *, int) const override
            {
                // A null string means that there is no translation here, and Qt then uses the
                // source text. Texts of other classes, and those not listed below, therefore stay
                // Chinese.
                if (qstrcmp(context, "kx::SerialsController") != 0)
                    return {};
                const QString s = QString::fromUtf8(source);
                if (s == QStringLiteral("%1#设备下："))
                    return QStringLiteral("Module %1:");
                if (s == QStringLiteral("通道%1 发现传感器个数为：%2"))
                    return QStringLiteral("Channel %1: %2 sensors found");
                if (s == QStringLiteral("通道 %1 编号%2 ->序列号：%3"))
                    return QStringLiteral("Channel %1 position %2 -> serial: %3");
                if (s == QStringLiteral("识别  [成功]"))
                    return QStringLiteral("OK");
                return {};
            }
        } english;
        QVERIFY(QCoreApplication::installTranslator(&english));
        // A failed QVERIFY or QCOMPARE returns from the function at once, so the removal has to
        // hang on the scope. The guard is declared after the translator and before the window: the
        // window goes first, then the translator is taken out, and only then is it destroyed.
        // Later tests see the Chinese texts again.
        const auto removal = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
        Window w;
        w.f().txtSensorReadID->setText(QStringLiteral("01"));
        w.s().pendingCommand = command;
        w.s().bringToFront(Indicator::Image::Yellow);
        w.s().doWithData(reply);
        // Only the start of the text is compared, because a read-in writes a check line behind
        // these lines.
        QCOMPARE(w.sn().text().left(text.size()), text);
        // Ten characters here against seven in Chinese. A header marked with a fixed width of 7
        // would leave ' 01' or part of it in the wrong format. The body starts two characters
        // further on, behind the CRLF.
        const int head = int(QStringLiteral("Module 01:").size());
        QString problem = rangeProblem(w.sn(), 0, head, kBlack, headBold);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = rangeProblem(w.sn(), head + 2, int(text.size()), bodyColour, bodyBold);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Read-in

    void readInSendsAndAdvances_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("next");
        QTest::newRow("1/1/1") << "1"
                               << "1"
                               << "1" << hex("01 22 01 01 01 04 A9 A2") << "2";
        QTest::newRow("1/2/5") << "1"
                               << "2"
                               << "5" << hex("01 22 01 02 05 04 5B 62") << "6";
        QTest::newRow("39 of 40") << "1"
                                  << "1"
                                  << "39" << withCrc(hex("01 22 01 01 27 04")) << "40";
        QTest::newRow("40 of 40 wraps") << "1"
                                        << "1"
                                        << "40" << withCrc(hex("01 22 01 01 28 04")) << "1";
        // The position is checked against the byte range only, not against the 40 sensors of a
        // channel: 41 goes out as 29. The wrap comes afterwards, where any position of 40 or more
        // leads back to 1.
        QTest::newRow("beyond 40 still sent, wraps") << "1"
                                                     << "1"
                                                     << "41" << withCrc(hex("01 22 01 01 29 04")) << "1";
        // Here fractions are cut off: 2.9, 1.9 and 3.9 go out as 2, 1 and 3, and the next position
        // is counted from the cut value, so it is 4.
        QTest::newRow("fraction rounds down") << "2.9"
                                              << "1.9"
                                              << "3.9" << withCrc(hex("02 22 01 01 03 04")) << "4";
    }
    void readInSendsAndAdvances()
    {
        QFETCH(QString, address);
        QFETCH(QString, channel);
        QFETCH(QString, position);
        QFETCH(QByteArray, frame);
        Window w;
        // The rows with 39, 40 and 41 rest on this default. If it changes, the failure shows here
        // and not in a puzzling next position.
        QCOMPARE(w.s().settings.sensorsPerChannel, qint16(40));
        FakeModule m;
        QVERIFY(m.dial(w));
        w.f().txtShowID->show();
        w.f().txtObjStationID->setText(address);
        w.f().txtObjChnid->setText(channel);
        w.f().txtSensorReadID->setText(position);
        w.f().cmdAutoInput->click();
        QCOMPARE(m.take(8), frame);
        QCOMPARE(w.f().txtCommand->text(), BuildFrameText(frame));
        QTEST(w.f().txtSensorReadID->text(), "next");
        QCOMPARE(w.s().pendingCommand, qint16(2));
        QVERIFY(w.f().txtShowID->isHidden());
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    void readInRefusals_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("channel 0") << "txtObjChnid"
                                   << "0" << kAppTitle << kBadChannel;
        QTest::newRow("channel text") << "txtObjChnid"
                                      << "a"
                                      << "软件提示" << rangeMessage("通道号");
        QTest::newRow("channel 256") << "txtObjChnid"
                                     << "256"
                                     << "软件提示" << rangeMessage("通道号");
        QTest::newRow("address -1") << "txtObjStationID"
                                    << "-1"
                                    << "软件提示" << rangeMessage("地址");
        QTest::newRow("position empty") << "txtSensorReadID"
                                        << ""
                                        << "软件提示" << rangeMessage("位置编号");
        QTest::newRow("position 300") << "txtSensorReadID"
                                      << "300"
                                      << "软件提示" << rangeMessage("位置编号");
    }
    void readInRefusals()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        // 7 is neither the start value nor the result of a wrap, so both an advance to 8 and a
        // reset to 1 would be noticed.
        w.f().txtSensorReadID->setText(QStringLiteral("7"));
        auto *edit = w.window->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        const QString good = edit->text();
        edit->setText(text);
        w.f().cmdAutoInput->click();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QTEST(w.dialogs.messages[0].title, "title");
        QTEST(w.dialogs.messages[0].text, "message");
        // In the rows for the position itself this box holds the refused text, so there is no 7 to
        // compare with.
        if (box != QLatin1String("txtSensorReadID"))
            QCOMPARE(w.f().txtSensorReadID->text(), QStringLiteral("7"));
        QVERIFY(w.s().sentFrameText.isEmpty());
        edit->setText(good);
        // For the position rows the saved text is 7, not the default, so the box needs its own
        // reset before the standard frame can be expected.
        w.f().txtSensorReadID->setText(QStringLiteral("1"));
        w.f().cmdAutoInput->click();
        QCOMPARE(m.take(8), hex("01 22 01 01 01 04 A9 A2"));
    }

    // The command number and the cleared state text are already in place when the missing
    // selection is noticed; only the advance of the position depends on getting past that check.
    void readInWithoutSelectionDoesNotAdvance()
    {
        Window w;
        w.f().txtState->setPlainText(QStringLiteral("old"));
        w.f().cmdAutoInput->click();
        QCOMPARE(w.dialogs.texts(), QStringList{kNoClient});
        QCOMPARE(w.f().txtSensorReadID->text(), QStringLiteral("1"));
        QCOMPARE(w.s().pendingCommand, qint16(2));
        QVERIFY(w.f().txtState->toPlainText().isEmpty());
    }

    // The selected entry belongs to no socket: nothing is sent, the position still moves on.
    void readInWithoutMatchingSocketAdvances()
    {
        Window w;
        w.f().List1->addItem(QStringLiteral("127.0.0.1:9"));
        w.f().List1->setCurrentRow(0);
        w.f().cmdAutoInput->click();
        // An entry is selected, so the no-client dialog does not appear. The failed lookup is
        // reported in the state text alone, and the command box still shows the frame that was
        // built.
        QCOMPARE(w.f().txtState->toPlainText(), QStringLiteral("no select client\n"));
        QCOMPARE(w.f().txtSensorReadID->text(), QStringLiteral("2"));
        QCOMPARE(w.f().txtCommand->text(), QStringLiteral("01 22 01 01 01 04 A9 A2 "));
    }

    // The lines of the read-in stay as they were; the check line behind them names the position
    // the sensor was read into (01), not the advanced box (02).
    void readInReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QColor>("checkColour");
        const QString allWell = QStringLiteral("校验：1个序列号，校验码错误0个，族码错误0个，重复0组");
        QTest::newRow("recognised, valid")
            << withCrc(hex("01 22 08 28 FE DA 3E 00 00 00 C1"))
            << lines({"01#设备下：", "通道 01 编号02 ->序列号：识别  [成功]", "\"28 FE DA 3E 00 00 00 C1\""})
            << kBlue << true << allWell << kBlack;
        // Recognised and valid are separate verdicts. The reply starts with 28, so the read-in is
        // a success in blue, while the check line reports in red that the last byte C2 does not
        // fit the seven before it.
        QTest::newRow("recognised, check byte wrong")
            << withCrc(hex("01 22 08 28 FF 4B 3A 51 00 00 C2"))
            << lines({"01#设备下：", "通道 01 编号02 ->序列号：识别  [成功]", "\"28 FF 4B 3A 51 00 00 C2\""})
            << kBlue << true << QStringLiteral("校验：1个序列号，校验码错误1个（01），族码错误0个，重复0组")
            << kRed;
        // The last byte CF is right for these seven bytes, so only the family is counted as wrong.
        // That keeps the two kinds of fault apart in the check line.
        QTest::newRow("family 00")
            << withCrc(hex("01 22 08 00 0A 00 00 00 00 00 CF"))
            << lines({"01#设备下：", "通道 01 编号02 ->序列号：识别  [失败]", "\"00 0A 00 00 00 00 00 CF\""})
            << kRed << true << QStringLiteral("校验：1个序列号，校验码错误0个，族码错误1个（01），重复0组")
            << kRed;
        // Eight zero bytes are reported as blank and not as a wrong family, so the three regular
        // counters stay at 0. The line is red all the same, because the red follows from the blank
        // entry too.
        QTest::newRow("nothing recognised")
            << withCrc(hex("01 22 08 00 00 00 00 00 00 00 00"))
            << lines({"01#设备下：", "通道 01 编号02 ->序列号：识别  [失败]", "\"00 00 00 00 00 00 00 00\""})
            << kRed << true << allWell + QStringLiteral("，空白1个（01）") << kRed;
        // A serial of seven groups is a format fault and is counted as nothing else: neither its
        // check byte nor its family is judged. A reply with no serial bytes at all falls under the
        // same heading.
        QTest::newRow("ten bytes") << hex("01 22 08 28 FF 4B 3A 51 00 00")
                                   << lines({"01#设备下：", "通道 01 编号02 ->序列号：识别  [失败]",
                                             "\"28 FF 4B 3A 51 00 00\""})
                                   << kRed << false << allWell + QStringLiteral("，格式错误1个（01）")
                                   << kRed;
        QTest::newRow("two bytes") << hex("01 22")
                                   << lines({"01#设备下：", "通道 01 编号02 ->序列号：识别  [失败]", "\"\""})
                                   << kRed << false << allWell + QStringLiteral("，格式错误1个（01）")
                                   << kRed;
    }
    void readInReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QColor, colour);
        QFETCH(bool, closing);
        QFETCH(QColor, checkColour);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.f().cmdAutoInput->click();
        QCOMPARE(m.take(8), hex("01 22 01 01 01 04 A9 A2"));
        w.s().bringToFront(Indicator::Image::Yellow);
        // Only whole replies come through the connection; a short one can only be handed over.
        if (crcMatches(reply))
            m.reply(reply);
        else
            w.s().doWithData(reply);
        // Waiting for any text covers both ways in: the handed-over reply has already written its
        // lines, the one through the socket has not.
        QTRY_VERIFY(!w.sn().text().isEmpty());
        const QString text = withoutLastLine(w.sn().text());
        QTEST(text, "text");
        QTEST(lastLine(w.sn().text()), "check");
        const QString head = rangeProblem(w.sn(), 0, 7, kBlack, false);
        QVERIFY2(head.isEmpty(), qPrintable(head));
        // Bold is left as the whole-window bold set it.
        const QString body = rangeProblem(w.sn(), 8, int(text.size()), colour, true);
        QVERIFY2(body.isEmpty(), qPrintable(body));
        // The check line starts right where the reply text ends. It has its own colour and is not
        // bold, although the body in front of it is, so the bold must not run on into it.
        const QString check = rangeProblem(w.sn(), int(text.size()), w.sn().length(), checkColour, false);
        QVERIFY2(check.isEmpty(), qPrintable(check));
        QCOMPARE(w.f().Picture2->front() == Indicator::Image::Connected, closing);
    }

    // Read-back

    void readBackSends_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("20") << "20" << hex("01 22 02 01 00 14 A9 BA");
        QTest::newRow("0") << "0" << hex("01 22 02 01 00 00 A9 B5");
        // 65 is the largest count the box accepts; it goes out as 41.
        QTest::newRow("65") << "65" << withCrc(hex("01 22 02 01 00 41"));
    }
    void readBackSends()
    {
        QFETCH(QString, count);
        QFETCH(QByteArray, frame);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.f().txtSta->setText(QStringLiteral("01"));
        w.f().txtChnId->setText(QStringLiteral("01"));
        w.f().TXTsensorID->setText(count);
        w.f().cmdReadSensorID->click();
        QCOMPARE(m.take(8), frame);
        QCOMPARE(w.f().txtCommand->text(), BuildFrameText(frame));
        QCOMPARE(w.s().sentFrameText, BuildFrameText(frame));
        QCOMPARE(w.s().pendingCommand, qint16(3));
        // The window with the line numbers is shown by a read-back, whereas search and read-in
        // hide it.
        QVERIFY(!w.f().txtShowID->isHidden());
    }

    void readBackRefusals_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The count has its own limit of 65, while address and channel take the usual 0 to 255. A
        // count such as 255 would fit into the byte of the frame and is still refused.
        QTest::newRow("count 66") << "TXTsensorID"
                                  << "66" << rangeMessage("读取总数", 0, 65);
        QTest::newRow("count 255") << "TXTsensorID"
                                   << "255" << rangeMessage("读取总数", 0, 65);
        QTest::newRow("count text") << "TXTsensorID"
                                    << "twenty" << rangeMessage("读取总数", 0, 65);
        QTest::newRow("address 256") << "txtSta"
                                     << "256" << rangeMessage("地址");
        QTest::newRow("channel empty") << "txtChnId"
                                       << "" << rangeMessage("通道号");
    }
    void readBackRefusals()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        auto *edit = w.window->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        const QString good = edit->text();
        edit->setText(text);
        w.f().cmdReadSensorID->click();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QCOMPARE(w.dialogs.messages[0].title, QStringLiteral("软件提示"));
        QTEST(w.dialogs.messages[0].text, "message");
        QVERIFY(w.f().txtCommand->text().isEmpty());
        edit->setText(good);
        w.f().cmdReadSensorID->click();
        QCOMPARE(m.take(8), hex("01 22 02 01 00 14 A9 BA"));
    }

    // As with the search, the pending command is left alone when no client is selected, so a reply
    // to the earlier command would still be read as a search reply. The number window also stays
    // hidden.
    void readBackWithoutSelection()
    {
        Window w;
        w.s().pendingCommand = 10;
        w.f().cmdReadSensorID->click();
        QCOMPARE(w.dialogs.texts(), QStringList{kNoClient});
        QCOMPARE(w.dialogs.messages[0].title, QStringLiteral("软件提示"));
        QCOMPARE(w.s().pendingCommand, qint16(10));
        QVERIFY(w.f().txtShowID->isHidden());
    }

    void readBackReply_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("body");    // what follows the two header lines
        QTest::addColumn<QString>("numbers"); // txtShowID
        QTest::addColumn<int>("filled");      // serialTexts entries written
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QColor>("checkColour");
        // The last byte of each serial is correct here, so the check line finds no fault unless a
        // row builds one in. The length byte 18 is 24, three serials of eight bytes.
        const QByteArray three =
            hex("01 22 18 28 01 02 03 04 00 00 BC 28 11 12 13 14 00 00 E9 28 21 22 23 24 00 00 16");
        const QString l1 = "\"28 01 02 03 04 00 00 BC\"\r\n";
        const QString l2 = "\"28 11 12 13 14 00 00 E9\"\r\n";
        const QString l3 = "\"28 21 22 23 24 00 00 16\"\r\n";
        const QString none = QStringLiteral("校验：0个序列号，校验码错误0个，族码错误0个，重复0组");
        QTest::newRow("three whole") << "3" << three + hex("AB CD") << l1 + l2 + l3
                                     << "  \r\n\r\n01\r\n02\r\n03\r\n"
                                     << 3 << true
                                     << QStringLiteral("校验：3个序列号，校验码错误0个，族码错误0个，重复0组")
                                     << kBlack;
        // Four entries, 20 hex or 32 bytes: a good one, one with a wrong check byte, the first one
        // again, and eight zero bytes. The check line names them by their place: 02 wrong, 01=03
        // equal, 04 blank.
        QByteArray faults = hex("01 22 20") + three.mid(3, 8) + hex("28 FF 4B 3A 51 00 00 C2") +
                            three.mid(3, 8) + QByteArray(8, '\0');
        QTest::newRow("check byte, duplicate, empty")
            << "4" << faults + hex("AB CD")
            << l1 + "\"28 FF 4B 3A 51 00 00 C2\"\r\n" + l1 + "\"00 00 00 00 00 00 00 00\"\r\n"
            << "  \r\n\r\n01\r\n02\r\n03\r\n04\r\n"
            << 4 << true
            << QStringLiteral(
                   "校验：4个序列号，校验码错误1个（02），族码错误0个，重复1组（01=03），空白1个（04）")
            << kRed;
        // The line the reply broke off in keeps its text and has no line end (no closing quote
        // either); the check follows on it, after a blank.
        QTest::newRow("two came, three asked")
            << "3" << three.left(19) + hex("AB CD") << l1 + l2 + "\"AB CD"
            << "  \r\n\r\n01\r\n02\r\n03\r\n"
            << 2 << false << QStringLiteral(" 校验：2个序列号，校验码错误0个，族码错误0个，重复0组，缺少1个")
            << kRed;
        QTest::newRow("count 0") << "0" << three << QString() << "  \r\n\r\n" << 0 << true << none << kBlack;
        // At the reply a text that is not a number counts as 0, where the button would refuse it.
        // The header still repeats the box as typed, so its second line reads x.
        QTest::newRow("count text") << "x" << three << QString() << "  \r\n\r\n"
                                    << 0 << true << none << kBlack;
        // The number 01 is written before the bytes of that line are looked for, so it appears
        // although no serial came. Both announced serials count as missing, and the table stays
        // empty.
        QTest::newRow("header only") << "2" << hex("01 22 10") << QString() << "  \r\n\r\n01\r\n"
                                     << 0 << false << none + QStringLiteral("，缺少2个") << kRed;
    }
    void readBackReply()
    {
        QFETCH(QString, count);
        QFETCH(QByteArray, reply);
        QFETCH(QString, body);
        QFETCH(int, filled);
        QFETCH(bool, closing);
        QFETCH(QColor, checkColour);
        Window w;
        w.sn().setAllBold(true); // what a search leaves behind
        w.f().txtSta->setText(QStringLiteral("1"));
        w.f().txtChnId->setText(QStringLiteral("01"));
        w.f().TXTsensorID->setText(count);
        w.s().pendingCommand = 3;
        w.s().bringToFront(Indicator::Image::Yellow);
        w.s().doWithData(reply);
        // The lines of the reply as they stand, then the check and its line end.
        const QString text = QStringLiteral("01#设备,通道01下：\r\n") + count + QStringLiteral("\r\n") + body;
        QCOMPARE(w.sn().text().left(text.size()), text);
        // Cuts the closing CRLF off before the comparison; the next check makes sure that it
        // really was one.
        QTEST(w.sn().text().mid(text.size()).chopped(2), "check");
        QVERIFY(w.sn().text().endsWith(QLatin1String("\r\n")));
        QTEST(w.s().showId().text(), "numbers");
        QString problem = rangeProblem(w.sn(), 0, int(text.size()), kBlack, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = rangeProblem(w.sn(), int(text.size()), w.sn().length(), checkColour, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const auto &texts = w.c().serialTexts();
        // Every slot of the table is looked at, not only the filled ones. A serial that broke off
        // is not stored: with two and a bit received, slots 0 and 1 hold text and slot 2 stays
        // empty.
        for (int k = 0; k < SerialsController::kSerialTextCount; ++k)
            QCOMPARE(texts[size_t(k)].isEmpty(), k >= filled);
        QCOMPARE(w.f().Picture2->front() == Indicator::Image::Connected, closing);
    }

    // A box raised above 65 after sending shows 65 at most; a shorter read-back after it leaves
    // nothing of the longer one in the table, and the save writes "" for what it did not read.
    void readBackReplyIsBounded()
    {
        Window w;
        // 70 serials are 560 bytes, more than one length byte can express; 30 is the remainder 560
        // - 512 = 48. The number of lines must therefore come from the box and its limit, not from
        // this byte.
        QByteArray reply = hex("01 22 30");
        for (int k = 0; k < 70; ++k)
            reply += QByteArray::fromHex(serialNumberText(k + 1).toLatin1());
        w.f().TXTsensorID->setText(QStringLiteral("70"));
        w.s().pendingCommand = 3;
        w.s().doWithData(reply + hex("00 00"));
        // Two header lines, 65 serials and the check line, 68 line ends in all. Index 64 below is
        // the 65th serial, the last one the table is expected to hold.
        QCOMPARE(w.sn().text().count(QLatin1String("\r\n")), 2 + 65 + 1);
        QCOMPARE(w.c().serialTexts()[64], serialNumberText(65));
        QVERIFY(w.s().showId().text().endsWith(QLatin1String("\r\n65\r\n")));

        // One serial after 65: without emptying the table first, slots 1 to 64 would keep the
        // earlier serials and a save would mix two read-backs in one file.
        w.f().TXTsensorID->setText(QStringLiteral("1"));
        w.s().doWithData(hex("01 22 08 28 AA AA AA AA 00 00 2D 00 00"));
        QCOMPARE(w.c().serialTexts()[0], QStringLiteral("28 AA AA AA AA 00 00 2D"));
        for (int k = 1; k < SerialsController::kSerialTextCount; ++k)
            QVERIFY(w.c().serialTexts()[size_t(k)].isEmpty());
        w.f().TXTsensorID->setText(QStringLiteral("3"));
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("list.txt")));
        w.f().cmdSaveSn->click();
        QFile file(w.file(QStringLiteral("list.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("3\r\n\"28 AA AA AA AA 00 00 2D\"\r\n\"\"\r\n\"\"\r\n"));
    }

    void saveWritesTheList_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "list"
                                      << "list.txt";
        QTest::newRow(".txt kept") << "list.txt"
                                   << "list.txt";
        // The extension is compared with regard to case, so list.TXT does not count as having one
        // and becomes list.TXT.txt.
        QTest::newRow(".TXT gets .txt") << "list.TXT"
                                        << "list.TXT.txt";
        QTest::newRow("other extension") << "list.csv"
                                         << "list.csv.txt";
    }
    void saveWritesTheList()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        Window w;
        w.f().TXTsensorID->setText(QStringLiteral("2"));
        w.s().pendingCommand = 3;
        // The check bytes A1 and B2 do not matter for the save: the table holds what the module
        // sent, and the file gets exactly that.
        w.s().doWithData(hex("01 22 10 28 01 02 03 04 00 00 A1 28 11 12 13 14 00 00 B2 AB CD"));
        w.f().TXTsensorID->setText(QStringLiteral("3")); // one more than was read
        w.dialogs.fileAnswers.enqueue(w.file(chosen));
        w.f().cmdSaveSn->click();
        QVERIFY(w.dialogs.messages.isEmpty());
        QCOMPARE(w.dialogs.fileRequests.size(), 1);
        const ScriptedDialogs::FileRequest &r = w.dialogs.fileRequests[0];
        QVERIFY(r.save);
        QCOMPARE(r.request.directory, w.file(QStringLiteral("txt")) + u'/');
        QCOMPARE(r.request.filters, (QList<NameFilter>{{QStringLiteral("txt"), QStringLiteral("*.txt")}}));
        QVERIFY(r.request.confirmOverwrite);
        // The proposed folder is only a starting point for the dialog. It does not exist at this
        // moment, and asking for a file name must not create it.
        QVERIFY(!QDir(w.file(QStringLiteral("txt"))).exists());
        QFile file(w.file(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("3\r\n\"28 01 02 03 04 00 00 A1\"\r\n\"28 11 12 13 14 00 00 B2\"\r\n\"\"\r\n"));
    }

    // The dialog asks before replacing the name chosen; when ".txt" is added, the name written
    // is another one, and the tool asks for it.
    void saveAsksBeforeReplacingTheNameWritten_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("extension added, replace") << "list" << true << MsgAnswer::Ok << true;
        QTest::newRow("extension added, keep") << "list" << true << MsgAnswer::Cancel << false;
        QTest::newRow("name as chosen: the dialog asked") << "list.txt" << false << MsgAnswer::Cancel << true;
    }
    void saveAsksBeforeReplacingTheNameWritten()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, asked);
        QFETCH(MsgAnswer, answer);
        QFETCH(bool, replaced);
        Window w;
        const QString path = w.file(QStringLiteral("list.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // A count of 0 makes the new content 0 and a line end, short and clearly different from
        // the old text.
        w.f().TXTsensorID->setText(QStringLiteral("0"));
        // The answer is queued even for the row in which no question is expected. There it is
        // Cancel, so a question asked by mistake would keep the old content and fail the row
        // twice.
        w.dialogs.answers.enqueue(answer);
        w.dialogs.fileAnswers.enqueue(w.file(chosen));
        w.f().cmdSaveSn->click();
        if (asked) {
            QCOMPARE(w.dialogs.messages.size(), 1);
            QCOMPARE(w.dialogs.messages[0].text,
                     QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)));
            QCOMPARE(w.dialogs.messages[0].buttons, MsgButtons::OkCancel);
        } else {
            QVERIFY(w.dialogs.messages.isEmpty());
        }
        // Opened again by name, so this reads whatever file stands at the path after the save.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), replaced ? QByteArray("0\r\n") : QByteArray("old"));
    }

    // A link at the name written, whether it points to nothing or to a file elsewhere, is not
    // written through: the operator is told and chooses again.
    void saveRefusesALink_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("targetThere");
        // With nothing behind the link a check for an existing file may find none, since Qt
        // follows links when it looks. The link itself has to be noticed, or the write would
        // create the file elsewhere.
        QTest::newRow("a link to nothing") << "list.txt" << false;
        QTest::newRow("a link to a file, extension added") << "list" << true;
    }
    void saveRefusesALink()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, targetThere);
        Window w;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("theirs.txt"));
        if (targetThere) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("theirs");
        }
        const QString path = w.file(QStringLiteral("list.txt"));
        // The first argument is the file pointed to, the second the name of the link. The link
        // stands in the folder of the window, its target in a different temporary folder.
        QVERIFY(QFile::link(target, path));
        w.f().TXTsensorID->setText(QStringLiteral("0"));
        w.dialogs.fileAnswers.enqueue(w.file(chosen));
        w.f().cmdSaveSn->click();
        QCOMPARE(w.dialogs.texts(),
                 QStringList{QStringLiteral("“%1”是符号链接，不写入它所指的文件；请另选文件名")
                                 .arg(QDir::toNativeSeparators(path))});
        QFile f(target);
        // Opening must succeed only if the target was there before. In the row without a target, a
        // success would mean that the save had written through the link and created it.
        QCOMPARE(f.open(QIODevice::ReadOnly), targetThere);
        if (targetThere)
            QCOMPARE(f.readAll(), QByteArray("theirs"));
    }

    void saveCancelledOrRefused()
    {
        Window w;
        // No file answer has been queued, and the scripted dialog then behaves as if the operator
        // had cancelled.
        w.f().cmdSaveSn->click(); // cancelled
        QCOMPARE(w.dialogs.fileRequests.size(), 1);
        QCOMPARE(QDir(w.dir.path()).entryList({QStringLiteral("*.txt")}), QStringList());
        // 66 is one above the limit. The number of dialogs stays at one, so the count is checked
        // before a name is asked for.
        w.f().TXTsensorID->setText(QStringLiteral("66"));
        w.f().cmdSaveSn->click();
        QCOMPARE(w.dialogs.fileRequests.size(), 1); // refused before the dialog
        QCOMPARE(w.dialogs.texts(), QStringList{rangeMessage("读取总数", 0, 65)});
    }

    void saveFailureIsReported()
    {
        Window w;
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("missing/list.txt")));
        w.f().cmdSaveSn->click();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QCOMPARE(w.dialogs.messages[0].title, QStringLiteral("软件提示"));
        // The fixed part of the message is eight characters long. Anything beyond that is the
        // reason for the failure, which varies with the system and is only required to be present.
        QVERIFY2(w.dialogs.messages[0].text.startsWith(QStringLiteral("保存序列号失败：")) &&
                     w.dialogs.messages[0].text.size() > 8,
                 qPrintable(w.dialogs.messages[0].text));
    }

    // Clearing empties the text window alone. The line numbers stay, and so does the table of read
    // serials that the save takes its entries from.
    void clearKeepsLineNumbers()
    {
        Window w;
        w.f().TXTsensorID->setText(QStringLiteral("1"));
        w.s().pendingCommand = 3;
        w.s().doWithData(hex("01 22 08 28 01 02 03 04 00 00 A1 AB CD"));
        w.f().cmdClearSn->click();
        QCOMPARE(w.sn().text(), QString());
        QCOMPARE(w.s().showId().text(), QStringLiteral("  \r\n\r\n01\r\n"));
        QCOMPARE(w.c().serialTexts()[0], QStringLiteral("28 01 02 03 04 00 00 A1"));
    }

    // Import

    // A failed import shows its lines and the message, and takes nothing: count, list and
    // check window stay as they were (here: as at start).
    void importShowsTheList_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("window"); // check window afterwards
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("check"); // the line behind the list, if any
        QTest::addColumn<QColor>("checkColour");
        // What the eight boxes of the check window hold at start. Rows with a failed import expect
        // exactly this, which shows that no group of the file reached the boxes.
        const QStringList initial{"40", "0", "0", "0", "0", "0", "0", "0"};
        const QStringList first{"28", "FF", "4B", "3A", "51", "00", "00", "C2"};
        const QString none = QStringLiteral("校验：0个序列号，校验码错误0个，族码错误0个，重复0组");
        QTest::newRow("two valid")
            << QByteArray("2\r\n\"28 FE DA 3E 00 00 00 C1\"\r\n\"28 88 84 82 05 00 00 6A\"\r\n")
            << lines({"本次共导入2个序列号", "\"28 FE DA 3E 00 00 00 C1\"", "\"28 88 84 82 05 00 00 6A\""})
            << " \r\n01\r\n02\r\n"
            << 2 << QStringList{"28", "FE", "DA", "3E", "00", "00", "00", "C1"} << QStringList()
            << QStringLiteral("校验：2个序列号，校验码错误0个，族码错误0个，重复0组") << kBlack;
        // Two tests judge an entry here. The mark [无效] comes from the form of the groups and hits
        // only the second one, whose groups 1 and 2 are both 00. The check line calculates the
        // last byte and finds both wrong. Neither verdict stops the import: the count is 2 and
        // there is no message.
        QTest::newRow("valid and invalid")
            << QByteArray("2\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n\"28 00 00 3A 51 00 00 C2\"\r\n")
            << lines({"本次共导入2个序列号", "\"28 FF 4B 3A 51 00 00 C2\"",
                      "\"28 00 00 3A 51 00 00 C2\" [无效]"})
            << " \r\n01\r\n02\r\n"
            << 2 << first << QStringList()
            << QStringLiteral("校验：2个序列号，校验码错误2个（01、02），族码错误0个，重复0组") << kRed;
        // A single 0 in place of 00 makes the entry invalid in form, yet it is imported and the
        // box shows the group as it was written.
        QTest::newRow("0 for 00 is invalid")
            << QByteArray("1\r\n28 FF 4B 3A 51 0 00 C2\r\n")
            << lines({"本次共导入1个序列号", "\"28 FF 4B 3A 51 0 00 C2\" [无效]"}) << " \r\n01\r\n"
            << 1 << QStringList{"28", "FF", "4B", "3A", "51", "0", "00", "C2"} << QStringList()
            << QStringLiteral("校验：1个序列号，校验码错误1个（01），族码错误0个，重复0组") << kRed;
        // The list shows the entry with its trailing blank inside the quotes, while the box of the
        // last group holds C2 without it.
        QTest::newRow("blanks inside groups are stripped")
            << QByteArray("1\r\n\"28 FF 4B 3A 51 00 00 C2 \"\r\n")
            << lines({"本次共导入1个序列号", "\"28 FF 4B 3A 51 00 00 C2 \""}) << " \r\n01\r\n"
            << 1 << first << QStringList()
            << QStringLiteral("校验：1个序列号，校验码错误1个（01），族码错误0个，重复0组") << kRed;
        // No entry is faulty, but with nothing imported earlier the check window has no entry 1 to
        // show, so the import fails. The check line is red although all its counters are 0.
        QTest::newRow("count 0, nothing imported before")
            << QByteArray("0\r\n") << lines({"本次共导入0个序列号"}) << " \r\n"
            << 0 << initial << QStringList{kBadFile} << none << kRed;
        // Reading the file accepts seven groups, so the line is listed without a mark. The import
        // fails one step later, when entry 1 has to fill eight boxes.
        QTest::newRow("seven groups fail in the check window")
            << QByteArray("1\r\n\"28 FF 4B 3A 51 00 00\"\r\n")
            << lines({"本次共导入1个序列号", "\"28 FF 4B 3A 51 00 00\""}) << " \r\n01\r\n"
            << 0 << initial << QStringList{kBadFile}
            << QStringLiteral("校验：1个序列号，校验码错误0个，族码错误0个，重复0组，格式错误1个（01）")
            << kRed;
        QTest::newRow("fewer than announced")
            << QByteArray("3\r\n\"28 FE DA 3E 00 00 00 C1\"\r\n")
            << lines({"本次共导入3个序列号", "\"28 FE DA 3E 00 00 00 C1\""}) << " \r\n01\r\n"
            << 0 << initial << QStringList{kBadFile}
            << QStringLiteral("校验：1个序列号，校验码错误0个，族码错误0个，重复0组，缺少2个") << kRed;
        // The entry that ends the reading is not listed, but its number 01 already stands in the
        // number window. It is not counted as a serial either, so both announced ones are reported
        // missing.
        QTest::newRow("six groups stop at the entry")
            << QByteArray("2\r\n\"28 FF 4B 3A 51 00\"\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n")
            << lines({"本次共导入2个序列号"}) << " \r\n01\r\n"
            << 0 << initial << QStringList{kBadFile} << none + QStringLiteral("，缺少2个") << kRed;
        // Without a readable count there is neither a heading nor a check line; the number window
        // keeps only its empty first line.
        QTest::newRow("count not a number") << QByteArray("abc\r\n") << QString() << " \r\n"
                                            << 0 << initial << QStringList{kBadFile} << QString() << kBlack;
        QTest::newRow("empty file") << QByteArray() << QString() << " \r\n"
                                    << 0 << initial << QStringList{kBadFile} << QString() << kBlack;
        QTest::newRow("count beyond 16 bits") << QByteArray("40000\r\n") << QString() << " \r\n"
                                              << 0 << initial << QStringList{kBadFile} << QString() << kBlack;
    }
    void importShowsTheList()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, window);
        QFETCH(QStringList, messages);
        QFETCH(QString, check);
        QFETCH(QColor, checkColour);
        Window w;
        // Leaves blue, bold text behind, so that an import which did not reset the format would
        // fail the black and plain checks below.
        w.sn().replaceText(QStringLiteral("blue text of before\r\n"));
        w.sn().select(0, w.sn().length());
        w.sn().setSelectionColor(kBlue);
        w.sn().setAllBold(true);
        w.importBytes(file);
        QCOMPARE(w.dialogs.texts(), messages);
        for (const auto &m : w.dialogs.messages)
            QCOMPARE(m.title, kAppTitle);
        // Rows without a check line compare the whole text; in the others the last line is split
        // off and compared separately, because it has a colour of its own.
        const QString text = check.isEmpty() ? w.sn().text() : withoutLastLine(w.sn().text());
        QTEST(text, "text");
        QCOMPARE(lastLine(w.sn().text()), check.isEmpty() ? lastLine(text) : check);
        QTEST(w.s().showId().text(), "numbers");
        QTEST(int(w.c().importCount()), "count");
        QString problem = rangeProblem(w.sn(), 0, int(text.size()), kBlack, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = rangeProblem(w.sn(), int(text.size()), w.sn().length(), checkColour, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QStringList boxes;
        for (QLineEdit *b : w.f().txtSenseSn)
            boxes << b->text();
        QCOMPARE(boxes, window);
    }

    void importDialogAndCancel()
    {
        Window w;
        w.importGenerated(2);
        QCOMPARE(w.dialogs.fileRequests.size(), 1);
        const FileDialogRequest &r = w.dialogs.fileRequests[0].request;
        QVERIFY(!w.dialogs.fileRequests[0].save);
        QCOMPARE(r.title, QStringLiteral("打开文件"));
        QCOMPARE(r.directory, w.file(QStringLiteral("txt")) + u'/');
        QCOMPARE(r.filters,
                 (QList<NameFilter>{{QStringLiteral("序列号文件 (*.txt)"), QStringLiteral("*.txt")},
                                    {QStringLiteral("所有文件（*）"), QStringLiteral("*")}}));
        const QString text = w.sn().text();
        // The one queued file name was used up by the import, so this second dialog counts as
        // cancelled. Text, count and list must then be the same as before.
        w.f().cmdOpenFile->click(); // cancelled
        QCOMPARE(w.sn().text(), text);
        QCOMPARE(w.c().importCount(), qint16(2));
        // The imported list is counted from 1, so index 2 is the second entry. The table of a
        // read-back, serialTexts(), is counted from 0.
        QCOMPARE(w.c().serialList()[2], serialNumberText(2));
    }

    void importMissingFileFails()
    {
        Window w;
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("nowhere.txt")));
        w.f().cmdOpenFile->click();
        QCOMPARE(w.dialogs.texts(), QStringList{kBadFile});
        QCOMPARE(w.c().importCount(), qint16(0));
    }

    // "所有文件" lets the operator pick a named pipe: opening it for reading would wait for a
    // writer that never comes, and the window with it.
    void importOfANamedPipeFails()
    {
        Window w;
        const QString pipe = w.file(QStringLiteral("pipe.txt"));
        // mkfifo creates the pipe with read and write access for the owner. No process ever opens
        // the other end, so an attempt to read it would hang this test instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        w.dialogs.fileAnswers.enqueue(pipe);
        w.f().cmdOpenFile->click();
        QCOMPARE(w.dialogs.texts(), QStringList{kBadFile});
        QCOMPARE(w.c().importCount(), qint16(0));
    }

    // A count of 0 takes the check window from an earlier import; a bigger list is kept
    // beyond the count of a smaller one.
    void importKeepsEarlierEntries()
    {
        Window w;
        w.importGenerated(3);
        // The second import has one entry and replaces only place 1. Place 3 still holds the
        // earlier serial although the count is now 1, so code using the list must stop at
        // importCount().
        w.importEntries({serialNumberText(9)});
        QCOMPARE(w.c().serialList()[1], serialNumberText(9));
        QCOMPARE(w.c().serialList()[3], serialNumberText(3));
        // The same file is refused in a new window. Here entry 1 of the earlier import can fill
        // the check window, so there is no message, and the count becomes 0.
        w.importBytes("0\r\n");
        QVERIFY(w.dialogs.messages.isEmpty());
        QCOMPARE(w.c().importCount(), qint16(0));
        QCOMPARE(w.f().txtSenseSn[1]->text(), QStringLiteral("09"));
    }

    void importStopsAfter128()
    {
        Window w;
        QByteArray file = "200\r\n";
        // The numbers differ for all entries that are read, so the check line can report 0
        // duplicates.
        for (int n = 1; n <= 200; ++n)
            file += '"' + serialNumberText(n % 256).toLatin1() + "\"\r\n";
        w.importBytes(file);
        QCOMPARE(w.dialogs.texts(), QStringList{kBadFile});
        QCOMPARE(w.s().showId().text().count(QLatin1String("\r\n")), 1 + 128);
        QVERIFY(w.s().showId().text().endsWith(QLatin1String("\r\n127\r\n128\r\n")));
        // A heading, 128 entries and the check line make 130 line ends; the number window has its
        // first line and 128 numbers. The 72 missing ones are 200 - 128.
        QCOMPARE(w.sn().text().count(QLatin1String("\r\n")), 1 + 128 + 1);
        QCOMPARE(lastLine(w.sn().text()),
                 QStringLiteral("校验：128个序列号，校验码错误0个，族码错误0个，重复0组，缺少72个"));
        // The import failed: nothing of it was taken.
        QCOMPARE(w.c().importCount(), qint16(0));
        QVERIFY(w.c().serialList()[1].isEmpty());
    }

    // A file that fails leaves the list of the import before it whole: the walk then writes
    // that list, not a mix of the two.
    void failedImportKeepsTheEarlierList_data()
    {
        QTest::addColumn<QByteArray>("file");
        QByteArray tenOfTwenty = "20\r\n";
        for (int n = 1; n <= 10; ++n)
            tenOfTwenty += '"' + serialNumberText(100 + n).toLatin1() + "\"\r\n";
        // The three files fail at different points: too few entries, an entry that is too short,
        // and an entry that can be read but does not fill the eight boxes. In each case the list
        // must not have been changed before the failure is known.
        QTest::newRow("ten of twenty announced") << tenOfTwenty;
        QTest::newRow("a short entry") << QByteArray("2\r\n\"28 65 4B 3A 51 00 00 A7\"\r\n\"28 66\"\r\n");
        QTest::newRow("entry 1 has seven groups") << QByteArray("1\r\n\"28 65 4B 3A 51 00 00\"\r\n");
    }
    void failedImportKeepsTheEarlierList()
    {
        QFETCH(QByteArray, file);
        Window w;
        // Equal to the number of imported entries, so the walk at the end covers the whole list
        // and no more.
        w.s().settings.sensorsPerChannel = 20;
        FakeModule m;
        m.answer = ackFor;
        QVERIFY(m.dial(w));
        w.importGenerated(20);
        // auto without a reference makes a copy. A reference would compare the list with itself
        // after the second import and notice no change.
        const auto before = w.c().serialList();
        w.importBytes(file, QStringLiteral("second.txt"));
        QCOMPARE(w.dialogs.texts(), QStringList{kBadFile});
        QCOMPARE(w.c().importCount(), qint16(20));
        QVERIFY(w.c().serialList() == before);
        QCOMPARE(w.f().txtSenseSn[1]->text(), QStringLiteral("01"));
        // Removes the message of the failed import, so that the wait below can ask for the closing
        // message alone.
        w.dialogs.clear();
        w.f().txtTimer5->setText(QStringLiteral("5"));
        w.f().cmdWriteAllSn->click();
        QTRY_COMPARE(w.dialogs.texts(), QStringList{kDone});
        for (int p = 1; p <= 20; ++p) {
            // Position and entry have the same number p, so each frame shows both that the right
            // serial was written and that it went to the right place.
            QByteArray data =
                hex("01 22 0C 01") + char(p) + QByteArray::fromHex(serialNumberText(p).toLatin1());
            QCOMPARE(m.take(15), withCrc(data));
        }
    }

    // A file over 1 MiB is refused before a byte of it is read: nothing is listed.
    void importRefusesLargeFiles_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("1 MiB") << SerialsController::kMaxListFileBytes << true;
        QTest::newRow("1 MiB and a byte") << SerialsController::kMaxListFileBytes + 1 << false;
    }
    void importRefusesLargeFiles()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        Window w;
        QByteArray file = "1\r\n\"" + serialNumberText(1).toLatin1() + "\"\r\n";
        // Filled up with blanks to the exact size. The content is a valid list of one entry in
        // both rows, so the size alone decides.
        file += QByteArray(size - file.size(), ' ');
        w.importBytes(file);
        QCOMPARE(w.dialogs.texts(), taken ? QStringList() : QStringList{kBadFile});
        QCOMPARE(w.c().importCount(), qint16(taken ? 1 : 0));
        // The heading is written only if the file was read. For the file that is one byte too long
        // it must be missing, not just followed by an error.
        QCOMPARE(w.sn().text().startsWith(QStringLiteral("本次共导入1个序列号")), taken);
    }

    // Write-out

    void firstWritesEntryOne()
    {
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importEntries({"28 FF 4B 3A 51 00 00 C2", serialNumberText(2)});
        // Position and check window are set to other values first. The click has to bring back
        // position 1 and the groups of entry 1 by itself.
        w.f().txtObjSensorid->setText(QStringLiteral("7"));
        for (QLineEdit *b : w.f().txtSenseSn)
            b->setText(QStringLiteral("0"));
        w.s().bringToFront(Indicator::Image::Connected);
        w.f().cmdFirst->click();
        // C2 is not the correct check byte for this serial, as the import reports, and it is still
        // sent unchanged: writing tests the groups for hex values, not for a matching check byte.
        const QByteArray frame = withCrc(hex("01 22 0C 01 01 28 FF 4B 3A 51 00 00 C2"));
        QCOMPARE(m.take(15), frame);
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("1"));
        QCOMPARE(w.f().txtSenseSn[7]->text(), QStringLiteral("C2"));
        QCOMPARE(w.f().txtCommand->text(), BuildFrameText(frame));
        QCOMPARE(w.s().pendingCommand, qint16(6));
        QCOMPARE(w.f().Picture2->front(), Indicator::Image::Yellow);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // Without a list this button stays silent: it sets the position to 1 and clears the command
    // text, but shows no message, not even the one for a missing client. The button for the next
    // entry does ask for an import in this case.
    void firstQuietWithoutList()
    {
        Window w;
        w.f().txtCommand->setText(QStringLiteral("01 02 "));
        w.f().txtObjSensorid->setText(QStringLiteral("5"));
        w.f().cmdFirst->click();
        QVERIFY(w.dialogs.messages.isEmpty());
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("1"));
        QVERIFY(w.f().txtCommand->text().isEmpty());
        QCOMPARE(w.s().pendingCommand, qint16(0));
    }

    void firstAndNextRefusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QStringList good{"28 FF 4B 3A 51 00 00 C2", "28 01 02 03 04 00 00 A1"};
        QTest::newRow("first, hex ZZ") << "cmdFirst" << QStringList{"28 ZZ 4B 3A 51 00 00 C2"} << ""
                                       << "" << kHexBox;
        // 100 hex is 256 and too large for a byte. The fault sits in entry 2, which the import
        // does not put into the boxes, so it comes to light only when that entry is written.
        QTest::newRow("next, hex 100")
            << "cmdWriteNext" << QStringList{good[0], "28 100 02 03 04 00 00 A1"} << ""
            << "" << kHexBox;
        // The double blank gives an empty group, and with it the entry has eight parts. It
        // therefore gets through the import and is refused at the empty box.
        QTest::newRow("first, empty group") << "cmdFirst" << QStringList{"28  FF 4B 3A 51 00 00"} << ""
                                            << "" << kHexBox;
        // As entry 1 this text would make the import fail. As entry 2 it is taken over and refused
        // when its turn comes, with the message asking for a proper import.
        QTest::newRow("next, seven groups")
            << "cmdWriteNext" << QStringList{good[0], "28 FF 4B 3A 51 00 00"} << ""
            << "" << kImportFirst;
        QTest::newRow("first, address 256") << "cmdFirst" << good << "txtInputAddid"
                                            << "256" << rangeMessage("地址");
        QTest::newRow("next, channel text") << "cmdWriteNext" << good << "txtObjChannelID"
                                            << "one" << rangeMessage("通道号");
        QTest::newRow("next, position text") << "cmdWriteNext" << good << "txtObjSensorid"
                                             << "x" << rangeMessage("传感器序号");
        QTest::newRow("next, position -3") << "cmdWriteNext" << good << "txtObjSensorid"
                                           << "-3" << rangeMessage("传感器序号");
    }
    void firstAndNextRefusals()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, entries);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importEntries(entries);
        // Only the messages of the button are to be counted, whatever the import may have shown.
        w.dialogs.clear();
        if (!box.isEmpty())
            w.window->findChild<QLineEdit *>(box)->setText(text);
        w.window->findChild<QPushButton *>(button)->click();
        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QCOMPARE(w.dialogs.messages[0].title,
                 message == kImportFirst ? kAppTitle : QStringLiteral("软件提示"));
        QVERIFY(w.f().txtCommand->text().isEmpty());
        QVERIFY(w.s().pendingCommand != 6);
        // Nothing went out: the next frame the module sees is a read-back.
        w.f().cmdReadSensorID->click();
        QCOMPARE(m.take(8), hex("01 22 02 01 00 14 A9 BA"));
    }

    void nextAtTheEnds_data()
    {
        QTest::addColumn<int>("sensors");   // sensorsPerChannel
        QTest::addColumn<int>("imported");  // generated entries, 0: no import
        QTest::addColumn<QString>("from");  // position before the click
        QTest::addColumn<QString>("after"); // position after it
        QTest::addColumn<int>("written");   // position (= entry) written, 0: nothing
        QTest::addColumn<QString>("message");
        QTest::newRow("step") << 40 << 10 << "01"
                              << "2" << 2 << QString();
        QTest::newRow("100 to 101") << 160 << 128 << "100"
                                    << "101" << 101 << QString();
        // The last step possible with this button is from 100 to 101. From 101 on it reports the
        // end and leaves the position as it is, although channel and list would allow more.
        QTest::newRow("101 is the last") << 160 << 128 << "101"
                                         << "101" << 0 << kLast;
        QTest::newRow("150 is past the last") << 160 << 128 << "150"
                                              << "150" << 0 << kLast;
        // The end of the channel and the end of the list are handled differently. At the channel's
        // last sensor the position returns to 1 and nothing is written; at the last imported entry
        // it returns to 1 and entry 1 is written straight away.
        QTest::newRow("at sensorsPerChannel") << 6 << 10 << "6"
                                              << "1" << 0 << QString();
        QTest::newRow("at importCount") << 40 << 3 << "3"
                                        << "1" << 1 << QString();
        // The position has already moved to 2 when the missing list is noticed, so a refused click
        // still changes the box.
        QTest::newRow("no list") << 40 << 0 << "1"
                                 << "2" << 0 << kImportFirst;
        QTest::newRow("from 0") << 40 << 3 << "0"
                                << "1" << 1 << QString();
        // The fraction is cut off before the step: 2.7 counts as 2 and leads to 3. Rounding would
        // give 4.
        QTest::newRow("fraction") << 40 << 10 << "2.7"
                                  << "3" << 3 << QString();
    }
    void nextAtTheEnds()
    {
        QFETCH(int, sensors);
        QFETCH(int, imported);
        QFETCH(QString, from);
        QFETCH(int, written);
        QFETCH(QString, message);
        Window w;
        w.s().settings.sensorsPerChannel = qint16(sensors);
        FakeModule m;
        QVERIFY(m.dial(w));
        if (imported > 0)
            w.importGenerated(imported);
        QVERIFY(w.dialogs.messages.isEmpty());
        w.f().txtObjSensorid->setText(from);
        w.f().cmdWriteNext->click();
        QTEST(w.f().txtObjSensorid->text(), "after");
        QCOMPARE(w.dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (message == kLast)
            QCOMPARE(w.dialogs.messages[0].buttons, MsgButtons::OkCancel);
        if (!message.isEmpty())
            QCOMPARE(w.dialogs.messages[0].title, kAppTitle);
        if (written > 0) {
            QByteArray data = hex("01 22 0C 01");
            data += char(written);
            data += QByteArray::fromHex(serialNumberText(written).toLatin1());
            QCOMPARE(m.take(15), withCrc(data));
        } else {
            // When nothing may be written, a read-back is sent behind the click. If its eight
            // bytes are the first to arrive, the click sent nothing.
            w.f().cmdReadSensorID->click();
            QCOMPARE(m.take(8), hex("01 22 02 01 00 14 A9 BA"));
        }
    }

    // At sensorsPerChannel the position wraps without a write; the next click writes entry 2.
    void nextAfterTheWrap()
    {
        Window w;
        w.s().settings.sensorsPerChannel = 6;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importGenerated(10);
        w.f().txtObjSensorid->setText(QStringLiteral("6"));
        w.f().cmdWriteNext->click();
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("1"));
        w.f().cmdWriteNext->click();
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("2"));
        QByteArray data = hex("01 22 0C 01 02") + QByteArray::fromHex(serialNumberText(2).toLatin1());
        QCOMPARE(m.take(15), withCrc(data));
        // take() has removed one frame, and nothing is left over: two clicks produced a single
        // write.
        QCOMPARE(m.received, QByteArray());
    }

    void buttonsWithoutSelection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("first") << "cmdFirst";
        QTest::newRow("next") << "cmdWriteNext";
        QTest::newRow("auto") << "cmdWriteAllSn";
    }
    void buttonsWithoutSelection()
    {
        QFETCH(QString, button);
        Window w;
        w.importGenerated(3);
        w.sn().replaceText(QStringLiteral("before\r\n"));
        w.f().txtObjSensorid->setText(QStringLiteral("2"));
        w.window->findChild<QPushButton *>(button)->click();
        QCOMPARE(w.dialogs.texts(), QStringList{kNoClient});
        QCOMPARE(w.dialogs.messages[0].title, QStringLiteral("软件提示"));
        QVERIFY(!w.f().Timer5->isActive());
        // The automatic write clears the text and sets the position to 0 before it looks for a
        // client, so a refusal leaves these traces. The timer must not be running in any of the
        // three cases.
        if (button == QLatin1String("cmdWriteAllSn")) {
            QCOMPARE(w.sn().text(), QString()); // cleared all the same
            QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("0"));
        }
    }

    void walk_data()
    {
        QTest::addColumn<int>("sensors");
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("written"); // positions 1..written get entries 1..written
        QTest::addColumn<QString>("last");
        // The walk starts at 0 and raises the position at each tick. It ends at the first position
        // beyond the channel or the list, whichever is smaller, so the box stops one past the last
        // one written: min(6, 10) + 1 = 7.
        QTest::newRow("channel ends first") << 6 << 10 << 6 << "7";
        QTest::newRow("list ends first") << 6 << 3 << 3 << "4";
        QTest::newRow("both at once") << 4 << 4 << 4 << "5";
    }
    void walk()
    {
        QFETCH(int, sensors);
        QFETCH(int, imported);
        QFETCH(int, written);
        Window w;
        w.s().settings.sensorsPerChannel = qint16(sensors);
        FakeModule m;
        m.answer = ackFor;
        QVERIFY(m.dial(w));
        w.importGenerated(imported);
        w.f().txtTimer5->setText(QStringLiteral("20"));
        w.f().cmdWriteAllSn->click();
        QVERIFY(w.f().Timer5->isActive());
        QCOMPARE(w.f().Timer5->interval(), 20);
        QCOMPARE(w.sn().text(), QString());
        // The closing message has to appear exactly once, since the whole list of messages is
        // compared. The wait covers all ticks of the walk.
        QTRY_COMPARE(w.dialogs.texts(), QStringList{kDone});
        QCOMPARE(w.dialogs.messages[0].buttons, MsgButtons::OkCancel);
        QCOMPARE(w.dialogs.messages[0].title, kAppTitle);
        QVERIFY(!w.f().Timer5->isActive());
        QTEST(w.f().txtObjSensorid->text(), "last");
        for (int p = 1; p <= written; ++p) {
            QByteArray data = hex("01 22 0C 01");
            data += char(p);
            data += QByteArray::fromHex(serialNumberText(p).toLatin1());
            QCOMPARE(m.take(15), withCrc(data));
        }
        // No frame may follow the last position, even though the walk needed one more tick to find
        // its end.
        QCOMPARE(m.received, QByteArray());
        QString expected;
        for (int p = 1; p <= written; ++p)
            expected += QStringLiteral("导入到 01通道 %1#位置 [成功]\r\n").arg(p, 2, 10, QLatin1Char('0'));
        // The log is waited for separately, because the answer to the last write can arrive after
        // the closing message. Only answered writes are logged, so the text also shows that every
        // answer was matched to its position.
        QTRY_COMPARE(w.sn().text(), expected);
        const QString problem = rangeProblem(w.sn(), 0, w.sn().length(), kBlue, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A tick that cannot write ends the walk.
    void walkEndsOnABadEntry()
    {
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        // The import accepts XY, as the groups of the later entries are not tested for hex values
        // there. The walk runs into it at its second tick.
        w.importEntries({serialNumberText(1), "28 XY 4B 3A 51 00 00 C2", serialNumberText(3)});
        w.f().txtTimer5->setText(QStringLiteral("20"));
        w.f().cmdWriteAllSn->click();
        QTRY_COMPARE(w.dialogs.texts(), QStringList{kDone});
        QVERIFY(!w.f().Timer5->isActive());
        QCOMPARE(m.take(15).at(4), char(1));
        QCOMPARE(m.received, QByteArray());
        // The position has moved to the bad entry and stays there. This differs from a walk that
        // cannot send, where it goes back to the last position written.
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("2"));
    }

    // A tick that cannot send stops the walk with one word to the operator, and no
    // "操作结束" as if it had written; the position stays at the last one written.
    void walkStopsWhenNothingCanBeSent_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("state"); // what txtState ends with
        // A closed connection has its own message, while a missing selection and a stopped server
        // both give the one for no client. For an entry that matches no socket there is no dialog,
        // only the line in the state text.
        QTest::newRow("module gone") << "gone" << QStringList{QStringLiteral("设备已断开，请检查!")} << "";
        QTest::newRow("selection taken away") << "deselect" << QStringList{kNoClient} << "";
        QTest::newRow("server stopped") << "stop" << QStringList{kNoClient} << "";
        QTest::newRow("entry matches no socket") << "stale" << QStringList() << "no select client\n";
    }
    void walkStopsWhenNothingCanBeSent()
    {
        QFETCH(QString, cause);
        QFETCH(QStringList, messages);
        QFETCH(QString, state);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importGenerated(40);
        // Long enough a step for the first write to be seen before the second is due.
        w.f().txtTimer5->setText(QStringLiteral("150"));
        w.f().cmdWriteAllSn->click();
        QCOMPARE(m.take(15).at(4), char(1));
        w.f().Timer5->stop(); // held while the cause is set up
        if (cause == QLatin1String("gone")) {
            m.socket.disconnectFromHost();
            // The server learns of the disconnect through the event loop. Waiting for it makes
            // sure that the next tick meets a closed connection and not one about to close.
            QTRY_VERIFY(!w.s().server().isOpen(0));
        } else if (cause == QLatin1String("deselect")) {
            w.f().List1->clearSelection();
        } else if (cause == QLatin1String("stop")) {
            w.window->connections().stopListening();
        } else {
            w.f().List1->clear();
            w.f().List1->addItem(QStringLiteral("127.0.0.1:9"));
            w.f().List1->setCurrentRow(0);
        }
        // start() without an argument uses the interval set before, so the walk goes on where it
        // was held, with position 2 as its next step.
        w.f().Timer5->start();
        QTRY_VERIFY(!w.f().Timer5->isActive());
        QCOMPARE(w.dialogs.texts(), messages);
        QVERIFY(w.f().txtState->toPlainText().endsWith(state));
        // The failed tick was meant for position 2. The box shows 1 again, the last position that
        // was really written.
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("1"));
    }

    // "自动导入" refused while a walk runs stops that walk: it must not go on from position 1.
    void refusedRestartStopsTheWalk_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("deselect");
        QTest::addColumn<QString>("message");
        QTest::newRow("interval refused") << "0" << false << rangeMessage("定时时长", 1, 65535);
        QTest::newRow("no selection") << "20" << true << kNoClient;
    }
    void refusedRestartStopsTheWalk()
    {
        QFETCH(QString, interval);
        QFETCH(bool, deselect);
        QFETCH(QString, message);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importGenerated(40);
        w.f().txtTimer5->setText(QStringLiteral("20"));
        w.f().cmdWriteAllSn->click();
        QCOMPARE(m.take(15).at(4), char(1));
        w.f().txtTimer5->setText(interval);
        if (deselect)
            w.f().List1->clearSelection();
        w.f().cmdWriteAllSn->click();
        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QVERIFY(!w.f().Timer5->isActive());
        // A restart sets the position to 0 before it checks anything. With the old timer still
        // running, the next tick would write position 1 again, which is why the refusal has to
        // stop it.
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("0"));
        QTest::qWait(50); // what was on its way before the click
        const qsizetype sent = m.received.size();
        // 80 ms are four steps of the 20 ms walk, enough for a timer that is still running to send
        // at least one more frame.
        QTest::qWait(80);
        QCOMPARE(m.received.size(), sent);
    }

    void walkRefusals_data()
    {
        QTest::addColumn<int>("imported");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("message");
        const QString bad = rangeMessage("定时时长", 1, 65535);
        // The list is checked as well as the interval, each with its own message. The interval
        // must be 1 or more after rounding, so 0.4 becomes 0 and is refused like 0 itself.
        QTest::newRow("no list") << 0 << "20" << kImportFirst;
        QTest::newRow("interval 0") << 3 << "0" << bad;
        QTest::newRow("interval 0.4 rounds to 0") << 3 << "0.4" << bad;
        QTest::newRow("interval negative") << 3 << "-600" << bad;
        QTest::newRow("interval text") << 3 << "abc" << bad;
        QTest::newRow("interval empty") << 3 << "" << bad;
    }
    void walkRefusals()
    {
        QFETCH(int, imported);
        QFETCH(QString, interval);
        QFETCH(QString, message);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        if (imported)
            w.importGenerated(imported);
        w.dialogs.clear();
        w.f().txtTimer5->setText(interval);
        w.f().cmdWriteAllSn->click();
        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QVERIFY(!w.f().Timer5->isActive());
        QCOMPARE(w.f().txtObjSensorid->text(), QStringLiteral("0"));
    }

    void stopEndsTheWalkQuietly()
    {
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importGenerated(40);
        w.f().txtTimer5->setText(QStringLiteral("20"));
        w.f().cmdWriteAllSn->click();
        QCOMPARE(m.take(15).at(4), char(1));
        w.f().cmdStopWrite->click();
        QVERIFY(!w.f().Timer5->isActive());
        QCOMPARE(w.f().Timer5->interval(), 0);
        QVERIFY(w.dialogs.messages.isEmpty());
        // Every tick before the stop wrote at its position; none comes after it.
        const int position = w.f().txtObjSensorid->text().toInt();
        // One frame was already taken out, so one less than the position is left. Stopped at
        // position 3, the module gets 45 bytes, of which 30 remain here. The wait allows for bytes
        // still on their way.
        QTRY_COMPARE(m.received.size(), qsizetype(15) * (position - 1));
    }

    void acknowledgement_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("closing");
        QTest::newRow("success") << withCrc(hex("01 22 0C 28 03")) << "导入到 01通道 03#位置 [成功]" << kBlue
                                 << true;
        // A refused write still brings the connected image to the front. That depends on the
        // answer having its four bytes, not on the status in it, so only the two shortest replies
        // leave the indicator as it was.
        QTest::newRow("failure") << withCrc(hex("01 22 0C 00 03")) << "导入到 01通道 03#位置 [失败]" << kRed
                                 << true;
        // The position byte is missing in this reply and the line still names 03: the place comes
        // from the write that was sent.
        QTest::newRow("four bytes") << hex("01 22 0C 28") << "导入到 01通道 03#位置 [成功]" << kBlue << true;
        QTest::newRow("three bytes") << hex("01 22 0C") << "导入到 01通道 03#位置 [失败]" << kRed << false;
        QTest::newRow("empty") << QByteArray() << "导入到 01通道 03#位置 [失败]" << kRed << false;
    }
    // The line names the channel and position the frame was written to, whatever the boxes
    // hold when the answer comes.
    void acknowledgement()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, line);
        QFETCH(QColor, colour);
        QFETCH(bool, closing);
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importGenerated(3);
        w.f().cmdClearSn->click();
        const QString before = QStringLiteral("导入到 01通道 02#位置 [成功]\r\n");
        // The line end is cut off because AppendStatusLine() adds one itself. The blue line in
        // front shows that a new line is appended and that its red does not colour the text before
        // it.
        w.s().AppendStatusLine(before.chopped(2), kBlue);
        w.f().txtObjChannelID->setText(QStringLiteral("1"));
        w.f().txtObjSensorid->setText(QStringLiteral("2"));
        w.f().cmdWriteNext->click();
        QCOMPARE(m.take(15).at(4), char(3));
        // The boxes are changed between the write and its answer. Channel 7 or position 9 in the
        // log would mean that they were read too late.
        w.f().txtObjChannelID->setText(QStringLiteral("7"));
        w.f().txtObjSensorid->setText(QStringLiteral("9"));
        w.s().bringToFront(Indicator::Image::Yellow);
        w.s().doWithData(reply);
        QCOMPARE(w.sn().text(), before + line + QStringLiteral("\r\n"));
        const int L = int(before.size());
        QString problem = rangeProblem(w.sn(), 0, L, kBlue, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // L is the length of the earlier text and so the start of the new line; from there the
        // colour of the result applies.
        problem = rangeProblem(w.sn(), L, w.sn().length(), colour, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(w.f().Picture2->front() == Indicator::Image::Connected, closing);
    }

    // Answers are taken in the order the writes went; an answer with no write waiting for it,
    // or one that comes after its write was given up, is not logged.
    void acknowledgementsKeepTheirOrder()
    {
        Window w;
        FakeModule m;
        QVERIFY(m.dial(w));
        w.importGenerated(5);
        w.f().cmdClearSn->click();
        // Shortens the time after which an unanswered write is given up, so that the pause further
        // down can be short too.
        w.c().setAnswerWait(200);
        w.f().cmdFirst->click();
        w.f().cmdWriteNext->click();
        QCOMPARE(m.take(30).size(), 30);
        // Three answers meet two waiting writes. The first two are matched in order, success to
        // position 1 and failure to position 2; the third finds nothing waiting and leaves no
        // line.
        w.s().doWithData(withCrc(hex("01 22 0C 28 01")));
        w.s().doWithData(withCrc(hex("01 22 0C 00 02")));
        w.s().doWithData(withCrc(hex("01 22 0C 28 02")));
        QCOMPARE(w.sn().text(),
                 QStringLiteral("导入到 01通道 01#位置 [成功]\r\n导入到 01通道 02#位置 [失败]\r\n"));
        // Position 3 goes unanswered; the answer that comes after the wait is not taken for it
        // or for position 4.
        w.f().cmdWriteNext->click();
        // 300 ms are longer than the 200 ms set above, so the write to position 3 is given up by
        // then. If it were still waiting, the answer for 4 would be logged under 3.
        QTest::qWait(300);
        w.f().cmdWriteNext->click();
        w.s().doWithData(withCrc(hex("01 22 0C 28 04")));
        QVERIFY(w.sn().text().endsWith(QStringLiteral("导入到 01通道 04#位置 [成功]\r\n")));
        QVERIFY(!w.sn().text().contains(QStringLiteral("03#位置")));
        // Another command between two writes: answers to the writes before it are not waited for.
        w.f().cmdWriteNext->click();
        w.f().cmdReadSensorID->click();
        w.f().cmdFirst->click();
        w.s().doWithData(withCrc(hex("01 22 0C 28 01")));
        QVERIFY(w.sn().text().endsWith(QStringLiteral("04#位置 [成功]\r\n导入到 01通道 01#位置 [成功]\r\n")));
    }
};

// Windows, timers and sockets need an application object and an event loop, which this macro
// provides.
QTEST_MAIN(tst_Serials)
#include "tst_serials.moc"
