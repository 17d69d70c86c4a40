// The traffic log without sockets: entries fed as the session and the server report them, with
// fixed times, so that table, counters, CSV and capture files can be compared exactly.

#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "traffic/trafficpage.h"
#include "trafficfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace kx;

namespace {

// The two modules the tests talk about. A is reported before B wherever both appear, so A is
// module 0 in the counters and takes row 0 of the counters table, with B in row 1.
const QString kA = QStringLiteral("127.0.0.1:40001");
const QString kB = QStringLiteral("127.0.0.1:40002");

// Builds a time in May 2024, given as the day of that month, in milliseconds since the epoch.
// Fixing the zone to UTC keeps the stamps independent of the machine, so day changes fall where a
// test puts them.
qint64 utc(int day, int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(h, m, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// QByteArray::fromHex skips the spaces, so frames can be written here just as the table and the
// CSV show them.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds the event a session would report for one arrival. The byte count starts as the size of
// the bytes; a caller that wants an arrival longer than what was kept overwrites it afterwards, as
// the over-cap case does.
ReplyEvent reply(ReplyEvent::Kind kind, ReplyEvent::Verdict verdict, const QString &endpoint,
                 const QByteArray &bytes, qint64 timeMs,
                 const std::optional<CommandRecord> &command = std::nullopt)
{
    ReplyEvent e;
    e.kind = kind;
    e.verdict = verdict;
    e.endpoint = endpoint;
    e.bytes = bytes;
    e.byteCount = bytes.size();
    e.timeMs = timeMs;
    e.command = command;
    // Latency runs from the sending of the command to the arrival: sent at t0 + 100 and answered
    // at t0 + 112 gives 12. A reply from another module keeps its command, which the tooltip
    // needs, but gets no latency, since it did not answer that command.
    if (command && verdict != ReplyEvent::Verdict::OtherModule)
        e.latencyMs = timeMs - command->sentMs;
    return e;
}

// One main window on a temporary directory of its own. Members are destroyed in reverse order, so
// the window goes before the dialogs it points to and before the directory it works in; keep it
// declared last.
struct Log {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> w;
    Log()
    {
        w = std::make_unique<MainWindow>(MainWindowOptions{
            dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    }
    TrafficController &t() { return w->traffic(); }
    TrafficPage &page() { return t().page(); }
    // Needed only by tests that look at scrolling, where the view must have a real size. The
    // others drive the page's controls without the window on screen.
    void show()
    {
        w->show();
        w->form().SSTab2->setCurrentWidget(&page());
        // QVERIFY returns from the function it stands in, here the lambda. A failure is recorded,
        // but the test that called show() still runs on.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(w.get())); }();
    }
    QString trafficDir() const { return dir.filePath(QStringLiteral("traffic")); }
};

using K = ReplyEvent::Kind;
using V = ReplyEvent::Verdict;

// Two modules: reads answered, failed, late; an address read answered by the other module and
// never whole from its own; unasked-for input over the cap; an error with a comma and quotes; a
// text-mode exchange; the server's start and stop.
void feedKnownExchange(TrafficController &t)
{
    const qint64 t0 = utc(1, 8, 30, 0);
    t.recordEvent(TrafficType::Listening, {}, QStringLiteral("127.0.0.1:10000"), t0);
    t.recordEvent(TrafficType::Connected, kA, {}, t0 + 5);
    t.recordEvent(TrafficType::Connected, kB, {}, t0 + 6);
    const CommandRecord read1{
        1, QStringLiteral("读温度 通道1"), hex("01 03 01 01 00 02 94 37"), 1, kA, t0 + 100, 500};
    t.recordFrame(read1);
    t.recordReply(reply(K::Whole, V::Answer, kA, hex("01 03 04 09 D0 00 05 38 55"), t0 + 112, read1));
    const CommandRecord read2{
        2, QStringLiteral("读温度 通道2"), hex("01 03 02 01 00 02 94 73"), 1, kA, t0 + 700, 500};
    t.recordFrame(read2);
    t.recordReply(reply(K::BadCrc, V::Answer, kA, hex("01 03 04 09 D0 00 05 38 56"), t0 + 720, read2));
    // The timeout comes 500 ms after the sending at t0 + 700. The bad reply before it did not
    // settle the command, so it still times out, and the whole reply after it is late, with a
    // latency of 1350 - 700 = 650.
    t.recordTimeout(read2, t0 + 1200);
    t.recordReply(reply(K::Whole, V::Late, kA, hex("01 03 04 09 D0 00 05 38 55"), t0 + 1350, read2));
    const CommandRecord address{
        3, QStringLiteral("读取地址"), hex("FA 25 02 00 00 01 99 FE"), 1, kA, t0 + 2000, 500};
    t.recordFrame(address);
    // The command waits on A while the reply comes from B. The entry belongs to B, and counts
    // there as a reply from elsewhere.
    t.recordReply(reply(K::Whole, V::OtherModule, kB, hex("01 25 02 01 00 B2 9C"), t0 + 2010, address));
    t.recordReply(reply(K::Incomplete, V::Answer, kA, hex("01 25 02"), t0 + 2500, address));
    t.recordTimeout(address, t0 + 2500);
    ReplyEvent over = reply(K::OverCap, V::Unrequested, kB, QByteArray(16, 0x5A), t0 + 2600);
    // Sixteen bytes are kept of 5000 received. The length column has to show 5000, and the bytes
    // have to end in an ellipsis to show that they were cut.
    over.byteCount = 5000;
    t.recordReply(over);
    t.recordEvent(TrafficType::Error, kB, QStringLiteral("网络错误, \"reset\""), t0 + 3000);
    t.recordEvent(TrafficType::Closed, kB, {}, t0 + 3001);
    // Text mode has no frame bytes, so the entry has length 0 and an empty bytes field. It is
    // shown as sent, yet it does not count as a frame: A ends with 3 frames, not 4.
    t.recordTextSent({4, QStringLiteral("读温度 通道1"), {}, 1, kA, t0 + 4000, 0});
    t.recordReply(reply(K::Text, V::Unrequested, kA, "OK\r\n", t0 + 4100));
    t.recordEvent(TrafficType::ListeningStopped, {}, {}, t0 + 5000);
}

// The whole export, byte for byte: a UTF-8 byte order mark, CRLF line ends and ten columns.
// Without a module namer the last column is empty, so each row ends in a comma. The error text
// holds a comma and quotes, so its field is quoted and the quotes inside are doubled.
const char kKnownCsv[] =
    "\xEF\xBB\xBF时间,时区,模块,方向,长度,字节,结果,命令,延迟(ms),模块名称\r\n"
    "2024-05-01 08:30:00.000,UTC+00:00,,,,,服务器启动 127.0.0.1:10000,,,\r\n"
    "2024-05-01 08:30:00.005,UTC+00:00,127.0.0.1:40001,,,,连接,,,\r\n"
    "2024-05-01 08:30:00.006,UTC+00:00,127.0.0.1:40002,,,,连接,,,\r\n"
    "2024-05-01 08:30:00.100,UTC+00:00,127.0.0.1:40001,→,8,01 03 01 01 00 02 94 37,发送,读温度 通道1,,\r\n"
    "2024-05-01 08:30:00.112,UTC+00:00,127.0.0.1:40001,←,9,01 03 04 09 D0 00 05 38 55,校验正确,读温度 通道1,12,\r\n"
    "2024-05-01 08:30:00.700,UTC+00:00,127.0.0.1:40001,→,8,01 03 02 01 00 02 94 73,发送,读温度 通道2,,\r\n"
    "2024-05-01 08:30:00.720,UTC+00:00,127.0.0.1:40001,←,9,01 03 04 09 D0 00 05 38 56,校验错误,读温度 通道2,20,\r\n"
    "2024-05-01 08:30:01.200,UTC+00:00,127.0.0.1:40001,,,,超时,读温度 通道2,,\r\n"
    "2024-05-01 08:30:01.350,UTC+00:00,127.0.0.1:40001,←,9,01 03 04 09 D0 00 05 38 55,校验正确（迟到）,读温度 "
    "通道2,650,\r\n"
    "2024-05-01 08:30:02.000,UTC+00:00,127.0.0.1:40001,→,8,FA 25 02 00 00 01 99 FE,发送,读取地址,,\r\n"
    "2024-05-01 08:30:02.010,UTC+00:00,127.0.0.1:40002,←,7,01 25 02 01 00 B2 9C,校验正确,其他模块,,\r\n"
    "2024-05-01 08:30:02.500,UTC+00:00,127.0.0.1:40001,←,3,01 25 02,不完整,读取地址,500,\r\n"
    "2024-05-01 08:30:02.500,UTC+00:00,127.0.0.1:40001,,,,超时,读取地址,,\r\n"
    "2024-05-01 08:30:02.600,UTC+00:00,127.0.0.1:40002,←,5000,5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A …,"
    "超出上限，只计数,未请求,,\r\n"
    "2024-05-01 08:30:03.000,UTC+00:00,127.0.0.1:40002,,,,\"错误：网络错误, \"\"reset\"\"\",,,\r\n"
    "2024-05-01 08:30:03.001,UTC+00:00,127.0.0.1:40002,,,,断开,,,\r\n"
    "2024-05-01 08:30:04.000,UTC+00:00,127.0.0.1:40001,→,0,,文本,读温度 通道1,,\r\n"
    "2024-05-01 08:30:04.100,UTC+00:00,127.0.0.1:40001,←,4,4F 4B 0D 0A,文本,,,\r\n"
    "2024-05-01 08:30:05.000,UTC+00:00,,,,,服务器停止,,,\r\n";

// A file that cannot be opened gives an empty array, so a missing file shows up in the caller as a
// failed comparison with the expected content.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The same command each time, with only the time differing. Times have a fixed width, so the rows
// these frames give in a capture file are equally long, which the tests with size limits build on.
CommandRecord frameAt(qint64 timeMs)
{
    return {1, QStringLiteral("读温度 通道1"), hex("01 03 01 01 00 02 94 37"), 1, kA, timeMs, 500};
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the one it is
// named after. Every run builds its own window and directory, so no entries, counters or files
// pass from one test to the next.
class tst_TrafficLog : public QObject {
    Q_OBJECT
private slots:
    void pageAfterTheCommandPages()
    {
        Log log;
        QTabWidget *tabs = log.w->form().SSTab2;
        const int at = tabs->indexOf(&log.page());
        // indexOf gives -1 for a widget that is not a tab, so this checks both that the page is
        // there and that at least three tabs come before it.
        QVERIFY(at >= 3);
        QCOMPARE(tabs->tabText(at), QStringLiteral("通信记录"));
    }

    // The page is built when its tab is first chosen, and shows what was recorded before: the
    // entries, from the end, the modules in the filter, the counters, a capture that runs.
    void pageBuiltWhenFirstShown()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w(MainWindowOptions{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")},
                                       &dialogs});
        // The window is built by hand rather than through Log, and the controller is looked up as
        // a child, so that the test can see the state before anything asks for the page.
        QCOMPARE(w.findChild<TrafficPage *>(), nullptr);
        auto *t = w.findChild<TrafficController *>();
        QVERIFY(t && !t->hasPage());
        // The capture is switched on through the controller, as there is no check box yet. The box
        // has to pick this state up when the page is built.
        t->setCapture(true);
        feedKnownExchange(*t);
        const qint64 t0 = utc(1, 9, 0, 0);
        for (int i = 0; i < 500; ++i)
            t->recordFrame(frameAt(t0 + i));
        // Refreshing with no page must neither build one nor stop the capture.
        t->refresh();
        QVERIFY(t->capture().isOn());
        QCOMPARE(w.findChild<TrafficPage *>(), nullptr);

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTabWidget *tabs = w.form().SSTab2;
        // The tab is found by its text because the page, by which it could otherwise be looked up,
        // does not exist yet.
        int at = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("通信记录"))
                at = i;
        QVERIFY(at >= 3);
        // Choosing the tab is what builds the page. It has to end up at the same index and be
        // current, with no second copy made by the controller.
        tabs->setCurrentIndex(at);
        auto *page = w.findChild<TrafficPage *>();
        QVERIFY(page);
        QCOMPARE(tabs->widget(at), page);
        QCOMPARE(tabs->currentWidget(), page);
        QCOMPARE(&w.traffic().page(), page);
        QCOMPARE(page->tblTraffic->model()->rowCount(), 19 + 500);
        // One entry for no module filter, then A and B.
        QCOMPARE(page->cboTrafficModule->count(), 3);
        QCOMPARE(page->tblTrafficCounters->model()->rowCount(), 2);
        QVERIFY(page->chkTrafficCapture->isChecked());
        QVERIFY(page->lblTrafficStatus->text().startsWith(QStringLiteral("正在记录到")));
        QScrollBar *bar = page->tblTraffic->verticalScrollBar();
        // The scroll range is set once the view has been laid out, which happens in the event
        // loop, so both checks wait instead of reading the value at once.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // The page's controls work on what came before it.
        page->cboTrafficModule->setCurrentIndex(page->cboTrafficModule->findText(kB));
        QCOMPARE(page->tblTraffic->model()->rowCount(), 5);
        page->chkTrafficCapture->setChecked(false);
        QVERIFY(!t->capture().isOn());
        QCOMPARE(page->lblTrafficStatus->text(), QStringLiteral("记录到文件已停止"));
    }

    void csvOfAKnownExchange()
    {
        Log log;
        feedKnownExchange(log.t());
        // The scripted dialog hands back a name without an extension; the export has to add .csv,
        // as the file read back below shows.
        log.dialogs.fileAnswers << log.dir.filePath(QStringLiteral("log"));
        log.page().cmdTrafficExport->click();
        QCOMPARE(log.dialogs.fileRequests.size(), 1);
        QVERIFY(log.dialogs.fileRequests[0].save);
        QCOMPARE(log.dialogs.fileRequests[0].request.title, QStringLiteral("导出通信记录"));
        QCOMPARE(log.dialogs.fileRequests[0].request.filters,
                 (QList<NameFilter>{{QStringLiteral("CSV文件"), QStringLiteral("*.csv")}}));
        QVERIFY(log.dialogs.messages.isEmpty());
        QCOMPARE(fileBytes(log.dir.filePath(QStringLiteral("log.csv"))), QByteArray(kKnownCsv));

        // Only the shown entries go out.
        log.page().cboTrafficDirection->setCurrentIndex(1);
        log.dialogs.fileAnswers << log.dir.filePath(QStringLiteral("sent.csv"));
        log.page().cmdTrafficExport->click();
        const QList<QByteArray> lines = fileBytes(log.dir.filePath(QStringLiteral("sent.csv"))).split('\n');
        // The head, four sent rows, and the empty piece that split() leaves after the last line
        // end. The fourth row is the text-mode command, which has a direction although it has no
        // bytes.
        QCOMPARE(lines.size(), 1 + 4 + 1);
        QVERIFY(lines[4].contains(",→,0,,文本,"));
        QVERIFY(log.page().lblTrafficStatus->text().startsWith(QStringLiteral("已导出4条记录到")));
    }

    // The export names each row's module in a last column; a module without a name leaves it
    // empty, and a name with a comma or quotes is quoted. The columns before stay as they were,
    // and the capture files keep their columns.
    void exportNamesModules()
    {
        Log log;
        const QString nameOfB = QStringLiteral("东区,\"2\"号仓");
        // The namer gives an empty string for an endpoint it does not know, and the export must
        // leave the field empty then.
        log.t().setModuleNamer([&](const QString &endpoint) {
            return endpoint == kA ? QStringLiteral("3号仓") : endpoint == kB ? nameOfB : QString();
        });
        // One mebibyte is far more than the 19 rows need, so they stay in a single file and the
        // check below can expect exactly one.
        log.t().capture().setRotationBytes(1 << 20);
        log.page().chkTrafficCapture->setChecked(true);
        feedKnownExchange(log.t());
        log.dialogs.fileAnswers << log.dir.filePath(QStringLiteral("named.csv"));
        log.page().cmdTrafficExport->click();
        QVERIFY(log.dialogs.messages.isEmpty());
        const QList<QByteArray> got = fileBytes(log.dir.filePath(QStringLiteral("named.csv"))).split('\n');
        // Splitting at the line feed leaves a carriage return at the end of each line, which is
        // why one byte is chopped from both sides further down.
        const QList<QByteArray> unnamed = QByteArray(kKnownCsv).split('\n');
        QCOMPARE(got.size(), unnamed.size());
        QCOMPARE(got[0], unnamed[0]);
        int a = 0, b = 0;
        // Starts after the head and stops before the empty piece behind the last line end.
        for (qsizetype i = 1; i + 1 < got.size(); ++i) {
            // The line as without names up to its empty last field.
            const QByteArray before = unnamed[i].chopped(1);
            QVERIFY2(got[i].startsWith(before), got[i].constData());
            const QByteArray name = got[i].mid(before.size()).chopped(1);
            // The module is the third field and no quoted field comes before it, so a plain split
            // at commas finds it even in the row with the quoted error text.
            const QByteArray module = before.split(',').value(2);
            if (module == kA.toLatin1()) {
                QCOMPARE(name, QByteArray("3号仓"));
                ++a;
            } else if (module == kB.toLatin1()) {
                QCOMPARE(name, QByteArray("\"东区,\"\"2\"\"号仓\""));
                ++b;
            } else {
                QCOMPARE(name, QByteArray());
            }
        }
        // With the two server rows, which have no name, these make up the 19 entries: 12 + 5 + 2.
        QCOMPARE(a, 12);
        QCOMPARE(b, 5);
        QCOMPARE(got.constLast(), QByteArray());

        log.t().refresh();
        const QDir dir(log.trafficDir());
        const QStringList files = dir.entryList({QStringLiteral("*.csv")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QByteArray captured = fileBytes(dir.filePath(files[0]));
        QVERIFY(captured.startsWith(csvHead()));
        // Both names contain these characters, so one search shows that neither got into the
        // capture file.
        QVERIFY(!captured.contains("号仓"));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("problems");
        QTest::addColumn<QStringList>("results");
        const QString ok = QStringLiteral("校验正确");
        const QString sent = QStringLiteral("发送");
        const QString text = QStringLiteral("文本");
        const QString timeout = QStringLiteral("超时");
        const QString late = QStringLiteral("校验正确（迟到）");
        const QString crc = QStringLiteral("校验错误");
        const QString incomplete = QStringLiteral("不完整");
        const QString over = QStringLiteral("超出上限，只计数");
        const QString error = QStringLiteral("错误：网络错误, \"reset\"");
        const QString closed = QStringLiteral("断开");
        QTest::newRow("module") << kB << 0 << false
                                << QStringList{QStringLiteral("连接"), ok, over, error, closed};
        QTest::newRow("sent") << QString() << 1 << false << QStringList{sent, sent, sent, text};
        QTest::newRow("received") << QString() << 2 << false
                                  << QStringList{ok, crc, late, ok, incomplete, over, text};
        // A good checksum is no pass here: the fourth result is B's reply to a command sent to A,
        // and the late reply is listed too. A closed connection counts as a problem, an opened one
        // does not.
        QTest::newRow("problems") << QString() << 0 << true
                                  << QStringList{crc,     timeout, late,  ok,    incomplete,
                                                 timeout, over,    error, closed};
        // The filters narrow each other. Of A's problems the two timeouts drop out, as they have
        // no direction, and the misplaced good reply drops out because it came from B.
        QTest::newRow("problems received from one module")
            << kA << 2 << true << QStringList{crc, late, incomplete};
    }

    void filters()
    {
        QFETCH(QString, module);
        QFETCH(int, direction);
        QFETCH(bool, problems);
        QFETCH(QStringList, results);
        Log log;
        feedKnownExchange(log.t());
        QCOMPARE(trafficRows(log.t()).size(), 19);
        TrafficPage &p = log.page();
        QCOMPARE(p.cboTrafficModule->count(), 3);
        // An empty module in the data row leaves the box at its first entry, which filters
        // nothing.
        if (!module.isEmpty())
            p.cboTrafficModule->setCurrentIndex(p.cboTrafficModule->findText(module));
        p.cboTrafficDirection->setCurrentIndex(direction);
        p.chkTrafficProblems->setChecked(problems);
        QCOMPARE(trafficRows(log.t(), {TrafficColumn::Result}), results);
        // New entries are taken through the same filter.
        log.t().recordReply(reply(K::BadCrc, V::Unrequested, kA, hex("00"), utc(1, 9, 0, 0)));
        // The new entry is a failed reply received from A. It passes unless the filter names B or
        // asks for sent entries; the problems filter needs no term because a failed checksum is a
        // problem. So "received" goes from 7 rows to 8, while "sent" stays at 4.
        const bool passes = module != kB && direction != 1;
        QCOMPARE(trafficRows(log.t()).size(), results.size() + (passes ? 1 : 0));
    }

    void colours()
    {
        Log log;
        feedKnownExchange(log.t());
        trafficRows(log.t());
        const TrafficModel &m = log.t().model();
        // Keyed by the result text, so a later row replaces an earlier one with the same text.
        // That is harmless for the two results looked up below, but a good reply could not be told
        // from the other module's reply this way, hence the fixed row numbers for those.
        QMap<QString, QColor> seen;
        for (int r = 0; r < m.rowCount(); ++r)
            seen[m.index(r, int(TrafficColumn::Result)).data().toString()] =
                m.index(r, int(TrafficColumn::Bytes)).data(Qt::BackgroundRole).value<QBrush>().color();
        const QColor crc = seen[QStringLiteral("校验错误")];
        const QColor timeout = seen[QStringLiteral("超时")];
        QCOMPARE(crc, highlightColour(TrafficHighlight::CrcFailure));
        QCOMPARE(timeout, highlightColour(TrafficHighlight::Timeout));
        QVERIFY(crc != timeout);
        const int other = 10;
        QCOMPARE(m.index(other, int(TrafficColumn::Command)).data().toString(), QStringLiteral("其他模块"));
        QCOMPARE(m.index(other, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 highlightColour(TrafficHighlight::OtherModule));
        // The row itself shows only that another module answered; the tooltip names the command
        // that was waiting and the module it had been sent to.
        QCOMPARE(m.index(other, int(TrafficColumn::Command)).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("等待回复的是发往127.0.0.1:40001的“读取地址”"));
        // A plain answer is not coloured.
        QVERIFY(!m.index(4, 0).data(Qt::BackgroundRole).isValid());
    }

    void countersAndClear()
    {
        Log log;
        feedKnownExchange(log.t());
        log.t().refresh();
        const TrafficCountersModel &m = log.t().countersModel();
        // Joins a row's cells into one string, so a wrong cell shows up in the failure message
        // next to its neighbours.
        auto row = [&](int r) {
            QStringList cells;
            for (int c = 0; c < m.columnCount(); ++c)
                cells << m.index(r, c).data().toString();
            return cells.join(QLatin1Char('|'));
        };
        QCOMPARE(m.rowCount(), 2);
        // frames, replies, timeouts, CRC failures, from elsewhere, median and maximum latency
        QCOMPARE(row(0), QStringLiteral("127.0.0.1:40001|3|2|2|1|0|331|650"));
        // B's one reply came from elsewhere and has no latency, so the median and the maximum are
        // blank rather than 0.
        QCOMPARE(row(1), QStringLiteral("127.0.0.1:40002|0|1|0|0|1||"));

        // The number the next entry will get, 19 here. Clearing empties the log and the counters
        // but does not restart the numbering, so a number taken before the clearing cannot later
        // name a different entry.
        const quint64 next = log.t().store().endSeq();
        log.page().cmdTrafficClear->click();
        QCOMPARE(log.t().model().rowCount(), 0);
        QCOMPARE(m.rowCount(), 0);
        log.t().recordFrame(frameAt(utc(1, 9, 0, 0)));
        QCOMPARE(trafficRows(log.t()), QStringList{QStringLiteral("→|发送|读温度 通道1")});
        QCOMPARE(log.t().model().seqAt(0), next);
        QCOMPARE(row(0), QStringLiteral("127.0.0.1:40001|1|0|0|0|0||"));
    }

    void medianLatency_data()
    {
        QTest::addColumn<QList<int>>("latencies");
        QTest::addColumn<double>("median");
        QTest::newRow("one") << QList<int>{4} << 4.0;
        QTest::newRow("odd count") << QList<int>{50, 1, 3} << 3.0;
        QTest::newRow("even count") << QList<int>{10, 1, 3, 2} << 2.5;
        QTest::newRow("repeated values") << QList<int>{7, 100, 7, 7} << 7.0;
        // With an even count the median is the mean of the two middle values, even where it
        // matches none of the latencies: (0 + 9) / 2 = 4.5.
        QTest::newRow("middle pair apart") << QList<int>{0, 0, 9, 9} << 4.5;
    }

    void medianLatency()
    {
        QFETCH(QList<int>, latencies);
        QFETCH(double, median);
        Log log;
        const CommandRecord c = frameAt(utc(1, 9, 0, 0));
        for (int ms : latencies)
            log.t().recordReply(reply(K::Whole, V::Answer, kA, hex("01 03 00 20 F0"), c.sentMs + ms, c));
        // Neither an unrequested reply nor a failed one counts towards the latency.
        log.t().recordReply(reply(K::Whole, V::Unrequested, kA, hex("01 03 00 20 F0"), c.sentMs + 9999));
        // This event does carry a latency of 9999, so it would show in the maximum if the counters
        // took it from failed replies. The unrequested one has no command and therefore no latency
        // at all.
        log.t().recordReply(reply(K::BadCrc, V::Answer, kA, hex("01 03 00 20 F1"), c.sentMs + 9999, c));
        const ModuleCounters &counters = log.t().counters().of(0);
        QCOMPARE(counters.latencyCount, quint64(latencies.size()));
        QCOMPARE(counters.medianLatencyMs(), std::optional<double>(median));
        QCOMPARE(counters.maxLatencyMs, *std::max_element(latencies.begin(), latencies.end()));
        // The unrequested whole reply counts as a reply although it has no latency; the one with
        // the bad checksum does not count.
        QCOMPARE(counters.replies, quint64(latencies.size() + 1));
    }

    // Failed pieces of one arrival are one entry; anything between them, another module, another
    // millisecond or another reason starts a new one.
    void failedPiecesOfOneArrival_data()
    {
        QTest::addColumn<QString>("pieces"); // kind module ms size, ...
        QTest::addColumn<QList<qint64>>("counts");
        // The sizes add up in one entry: 5 + 7 + 100 = 112.
        QTest::newRow("one arrival") << "B A 0 5, B A 0 7, B A 0 100" << QList<qint64>{112};
        QTest::newRow("two arrivals") << "B A 0 5, B A 1 7" << QList<qint64>{5, 7};
        QTest::newRow("two modules") << "B A 0 5, B B 0 7" << QList<qint64>{5, 7};
        QTest::newRow("whole reply between") << "B A 0 5, W A 0 5, B A 0 7" << QList<qint64>{5, 5, 7};
        QTest::newRow("incomplete after") << "B A 0 5, I A 0 7" << QList<qint64>{5, 7};
    }

    void failedPiecesOfOneArrival()
    {
        QFETCH(QString, pieces);
        QFETCH(QList<qint64>, counts);
        Log log;
        // The bytes of A's pieces joined together. Each new piece goes on counting from its
        // length, so the values run on across pieces and a merged entry that lost or swapped a
        // piece would not match.
        QByteArray sent;
        for (const QString &p : pieces.split(QStringLiteral(", "))) {
            const QStringList f = p.split(u' ');
            const K kind = f[0] == u'B' ? K::BadCrc : f[0] == u'W' ? K::Whole : K::Incomplete;
            QByteArray bytes(f[3].toInt(), Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char(sent.size() + i);
            if (f[1] == u'A')
                sent += bytes;
            log.t().recordReply(
                reply(kind, V::Unrequested, f[1] == u'A' ? kA : kB, bytes, f[2].toLongLong()));
        }
        const TrafficStore &s = log.t().store();
        QList<qint64> got;
        // Counts A's entries, not its pieces: three failed pieces merged into one entry must be
        // one checksum failure in the counters as well.
        quint64 failuresOfA = 0;
        for (quint64 q = s.firstSeq(); q < s.endSeq(); ++q) {
            got << s.entry(q).byteCount;
            failuresOfA += s.entry(q).type == TrafficType::BadCrc && s.entry(q).module == kA;
        }
        QCOMPARE(got, counts);
        // The first entry keeps the start of its bytes, at most 64.
        QCOMPARE(s.entry(0).bytes, sent.left(std::min<qint64>(counts[0], kKeptOfDropped)));
        QCOMPARE(log.t().counters().of(0).crcFailures, failuresOfA);
    }

    // The log keeps its last 100,000 entries and a bounded ring of bytes; the counters go on.
    void bounds()
    {
        Log log;
        log.show();
        TrafficController &t = log.t();
        const qint64 t0 = utc(1, 9, 0, 0);
        // Five more than the log holds, so entries 0 to 4 fall out and the first row is entry 5.
        // The frame counter still includes them.
        const int n = int(kTrafficEntries) + 5;
        for (int i = 0; i < n; ++i)
            t.recordFrame(frameAt(t0 + i));
        t.refresh();
        QCOMPARE(t.model().rowCount(), int(kTrafficEntries));
        QCOMPARE(t.model().seqAt(0), quint64(5));
        QCOMPARE(t.store().entry(5).timeMs, t0 + 5);
        QCOMPARE(t.counters().of(0).framesSent, quint64(n));
        QTableView *view = log.page().tblTraffic;
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());

        // Paused, the rows in view stay in view while older ones fall out above them.
        log.page().cmdTrafficPause->click();
        // Row 5000 holds entry 5005 at this point. After 300 more frames the first row is entry
        // 305, so the same entry is in row 4700 and the view has to move with it.
        view->scrollTo(t.model().index(5000, 0), QAbstractItemView::PositionAtTop);
        const quint64 top = t.model().seqAt(view->rowAt(0));
        for (int i = 0; i < 300; ++i)
            t.recordFrame(frameAt(t0 + n + i));
        // Pausing stops only the scrolling to the end; the model still takes in new entries and
        // lets old ones go.
        t.refresh();
        QCOMPARE(t.model().seqAt(0), quint64(305));
        QCOMPARE(t.model().seqAt(view->rowAt(0)), top);
        // The second click resumes, and the view goes to the end at once without waiting for
        // another refresh.
        log.page().cmdTrafficPause->click();
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());

        // Replies of the longest kind fill the byte ring; the oldest keep their first bytes.
        t.clear();
        QByteArray longest(kLongestReply, Qt::Uninitialized);
        // A thousand replies more than the byte ring can hold whole. All of them must still be
        // listed, since the ring limits the bytes kept and not the number of entries.
        const int replies = int(kTrafficArenaBytes / kLongestReply) + 1000;
        for (int i = 0; i < replies; ++i) {
            for (qsizetype k = 0; k < longest.size(); ++k)
                longest[k] = char(i + k);
            // Each reply starts one value higher than the one before, so bytes read from a
            // neighbour's place in the ring would be noticed. The oldest one starts at 0, which
            // gives the simple check on its first bytes below.
            t.recordReply(reply(K::Whole, V::Unrequested, kA, longest, t0 + i));
        }
        const TrafficStore &s = t.store();
        QCOMPARE(s.size(), qsizetype(replies));
        QVERIFY(s.arenaUsed() <= kTrafficArenaBytes);
        const TrafficEntry oldest = s.entry(s.firstSeq());
        QCOMPARE(oldest.byteCount, qint64(kLongestReply));
        // The oldest entry still reports its full length but has only its head left, whereas the
        // newest, checked further down, has every byte.
        QVERIFY(oldest.cut());
        for (qsizetype k = 0; k < kTrafficHeadBytes; ++k)
            QCOMPARE(oldest.bytes[k], char(k));
        QCOMPARE(oldest.bytes.size(), qsizetype(kTrafficHeadBytes));
        QCOMPARE(s.entry(s.endSeq() - 1).bytes, longest);
        QCOMPARE(trafficRows(t, {TrafficColumn::Bytes}).constFirst().right(2), QStringLiteral(" …"));
    }

    void captureRotatesByDayAndSize()
    {
        Log log;
        TrafficController &t = log.t();
        t.capture().setRotationBytes(1000);
        t.recordFrame(frameAt(utc(1, 23, 0, 0))); // before the capture: not written
        log.page().chkTrafficCapture->setChecked(true);
        // The first entry the files should hold. The frame recorded before the capture was
        // switched on has a lower number.
        const quint64 first = t.store().endSeq();
        // Forty frames 100 ms apart run from 23:59:50.0 to 23:59:53.9, so these files change by
        // size alone. The five frames after midnight then bring the change by day.
        for (int i = 0; i < 40; ++i)
            t.recordFrame(frameAt(utc(1, 23, 59, 50) + 100 * i));
        for (int i = 0; i < 5; ++i)
            t.recordFrame(frameAt(utc(2, 0, 0, 1) + i));
        t.refresh();
        QVERIFY(log.dialogs.messages.isEmpty());
        QVERIFY(log.page().lblTrafficStatus->text().endsWith(QStringLiteral("traffic-2024-05-02.csv")));

        const QDir dir(log.trafficDir());
        QStringList files = dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
        // Sorted by name, the numbered parts come before the day's first part, because a hyphen
        // sorts before a full stop.
        QCOMPARE(files, (QStringList{"traffic-2024-05-01-2.csv", "traffic-2024-05-01-3.csv",
                                     "traffic-2024-05-01-4.csv", "traffic-2024-05-01-5.csv",
                                     "traffic-2024-05-01.csv", "traffic-2024-05-02.csv"}));
        // Checks that a part starts with the head and keeps to the size limit, then gives its rows
        // without the head.
        auto body = [&](const QString &name) {
            const QByteArray bytes = fileBytes(dir.filePath(name));
            // QVERIFY2 returns without a value, which would not compile in a lambda that returns
            // bytes, so the checks get one of their own.
            [&] {
                QVERIFY2(bytes.startsWith(csvHead()), qPrintable(name));
                QVERIFY2(bytes.size() <= 1000, qPrintable(name));
            }();
            return bytes.mid(csvHead().size());
        };
        // In the order they were written: the day's first part has no number.
        files.move(4, 0);
        QByteArray written;
        for (const QString &name : std::as_const(files))
            written += body(name);
        QByteArray expected;
        // Joined in writing order, the parts must equal the lines of all entries since the capture
        // began. This catches a row lost, doubled or split where one file ends and the next
        // begins.
        for (quint64 s = first; s < t.store().endSeq(); ++s)
            expected += csvLine(t.store().entry(s));
        QCOMPARE(written, expected);

        // Off and on again the same day: the day's file goes on, with no second head.
        log.page().chkTrafficCapture->setChecked(false);
        t.recordFrame(frameAt(utc(2, 0, 1, 0)));
        log.page().chkTrafficCapture->setChecked(true);
        t.recordFrame(frameAt(utc(2, 0, 2, 0)));
        t.refresh();
        QCOMPARE(body("traffic-2024-05-02.csv").count(csvHead()), 0);
        QVERIFY(body("traffic-2024-05-02.csv").endsWith(csvLine(t.store().entry(t.store().endSeq() - 1))));
        // Five rows from before and the one recorded after the capture was switched on again. The
        // frame recorded in between is in the log but not in the file.
        QCOMPARE(body("traffic-2024-05-02.csv").count('\n'), 6);

        // A link in place of a day's file is not written through; the capture stops and says so.
        const QString elsewhere = log.dir.filePath(QStringLiteral("elsewhere.csv"));
        // The link points to a file that does not exist. Opening it for writing would create that
        // file, so its absence below shows that nothing went through the link.
        QVERIFY(QFile::link(elsewhere, dir.filePath(QStringLiteral("traffic-2024-05-03.csv"))));
        t.recordFrame(frameAt(utc(3, 0, 0, 0)));
        t.refresh();
        QVERIFY(!QFileInfo::exists(elsewhere));
        QVERIFY(!log.page().chkTrafficCapture->isChecked());
        QCOMPARE(log.dialogs.texts(), QStringList{QStringLiteral("记录到文件失败：文件是符号链接，不写入")});
    }

    // Connections that come and go, each from an endpoint of its own: the page keeps a row and
    // a list entry for the modules still connected, for those with an entry in the log, and for
    // the one the filter names; the rest are counted together in one row "其他". Nothing counted
    // is lost on the way.
    void churnedEndpointsFoldIntoOthers()
    {
        Log log;
        TrafficController &t = log.t();
        const qint64 t0 = utc(1, 9, 0, 0);
        // A frame like the others but sent to the endpoint given, which is what makes the log see
        // a new module.
        auto frameOf = [](const QString &endpoint, qint64 timeMs) {
            CommandRecord c = frameAt(timeMs);
            c.endpoint = endpoint;
            return c;
        };
        t.recordEvent(TrafficType::Connected, kA, {}, t0); // stays connected throughout
        t.recordFrame(frameOf(kA, t0));
        t.recordEvent(TrafficType::Connected, kB, {}, t0);
        t.recordFrame(frameOf(kB, t0));
        t.recordEvent(TrafficType::Closed, kB, {}, t0);
        // The module box is filled on refresh, so this has to come before B can be chosen in it.
        t.refresh();
        QComboBox *box = log.page().cboTrafficModule;
        box->setCurrentIndex(box->findText(kB)); // the filter names B

        constexpr int kEndpoints = 40000; // three entries each: more than the log holds
        for (int i = 0; i < kEndpoints; ++i) {
            const QString endpoint = QStringLiteral("10.0.%1.%2:4001").arg(i / 250).arg(i % 250);
            t.recordEvent(TrafficType::Connected, endpoint, {}, t0 + i);
            t.recordFrame(frameOf(endpoint, t0 + i));
            t.recordEvent(TrafficType::Closed, endpoint, {}, t0 + i);
            // Refreshing now and then makes the page follow modules as they come and go, instead
            // of seeing only the final state.
            if (i % 5000 == 0)
                t.refresh();
        }
        t.refresh();
        const TrafficStore &store = t.store();
        // Each endpoint leaves three entries in a row, so a full log of 100,000 touches at most
        // 33,334 of them: 33,333 whole groups and one entry of another. The 2 added in the check
        // are A, still connected, and B, named by the filter, whose own entries have long fallen
        // out.
        const qsizetype held = store.size() / 3 + 1;
        QVERIFY2(store.moduleCount() <= held + 2, qPrintable(QString::number(store.moduleCount())));
        QCOMPARE(box->count(), 1 + int(store.moduleCount()));
        QVERIFY(box->findText(kA) > 0);
        QCOMPARE(box->currentText(), kB);
        // The first endpoint of the loop is closed, has no entry left and is not named by the
        // filter, so it must be gone from the box.
        QVERIFY(box->findText(QStringLiteral("10.0.0.0:4001")) < 0);

        const TrafficCountersModel &m = t.countersModel();
        QCOMPARE(m.rowCount(), int(store.moduleCount()) + 1);
        QCOMPARE(m.index(m.rowCount() - 1, 0).data().toString(), QStringLiteral("其他"));
        quint64 frames = 0;
        QStringList named;
        for (int r = 0; r < m.rowCount(); ++r) {
            frames += m.index(r, 1).data().toString().toULongLong();
            named << m.index(r, 0).data().toString();
        }
        // One frame from each endpoint, and one each from A and B. The sum includes the last row,
        // so a module dropped without being added to it would leave the total short.
        QCOMPARE(frames, quint64(kEndpoints + 2));
        QVERIFY(named.contains(kA) && named.contains(kB));
        // Each module still listed has sent exactly one frame, so the last row holds all the
        // others. With 33,336 modules listed it would be 40,002 - 33,336 = 6,666.
        QCOMPARE(m.index(m.rowCount() - 1, 1).data().toString().toULongLong(),
                 quint64(kEndpoints + 2) - quint64(store.moduleCount()));

        // Once the filter names B no more, B joins the others.
        box->setCurrentIndex(0);
        // B is closed and has no entries left, so the filter alone was keeping its row. Its one
        // frame moves to the last row and the total stays the same.
        t.refresh();
        QCOMPARE(box->findText(kB), -1);
        QVERIFY(box->findText(kA) > 0);
        quint64 after = 0;
        for (int r = 0; r < m.rowCount(); ++r) {
            QVERIFY(m.index(r, 0).data().toString() != kB);
            after += m.index(r, 1).data().toString().toULongLong();
        }
        QCOMPARE(after, frames);
    }

    // The export does not write through a link at the name chosen.
    void exportRefusesALink()
    {
        Log log;
        feedKnownExchange(log.t());
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("theirs.csv"));
        const QString path = log.dir.filePath(QStringLiteral("log.csv"));
        // The link's target lies in another directory and does not exist, so a write through the
        // link would create it and be seen.
        QVERIFY(QFile::link(target, path));
        log.dialogs.fileAnswers.enqueue(path);
        log.page().cmdTrafficExport->click();
        QCOMPARE(log.dialogs.texts(),
                 QStringList{QStringLiteral("“%1”是符号链接，不写入它所指的文件；请另选文件名")
                                 .arg(QDir::toNativeSeparators(path))});
        QVERIFY(!QFile::exists(target));
    }

    void captureBoundSetting_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<qint64>("bytes");
        // Without a setup file the bound is 500 MB, with a megabyte taken as 1024 * 1024 bytes.
        QTest::newRow("none") << QByteArray() << qint64(500) * 1024 * 1024;
        QTest::newRow("20 MB") << QByteArray("\"trafficCaptureMB\",\"20\"\r\n") << qint64(20) * 1024 * 1024;
    }
    void captureBoundSetting()
    {
        QFETCH(QByteArray, setup);
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        if (!setup.isEmpty()) {
            // The file object ends with this block, which closes it and puts its bytes on disk
            // before the window below is built. The bound is checked right after that, with no
            // other step to load it.
            QFile f(dir.filePath(QStringLiteral("setup.set")));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(setup) == setup.size());
        }
        ScriptedDialogs dialogs;
        MainWindow w(MainWindowOptions{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")},
                                       &dialogs});
        QCOMPARE(w.traffic().capture().boundBytes(), bytes);
    }

    // A full disk cuts a write short (here the file size limit, which fails a write the same
    // way): the file keeps whole rows only, and the capture stops and says why. Started again
    // the same day, the rows go on in that file, each whole.
    void captureAtDiskFull()
    {
        Log log;
        TrafficController &t = log.t();
        log.page().chkTrafficCapture->setChecked(true);
        for (int i = 0; i < 10; ++i)
            t.recordFrame(frameAt(utc(1, 9, 0, 0) + i));
        t.refresh();
        const QString path = QDir(log.trafficDir()).filePath(QStringLiteral("traffic-2024-05-01.csv"));
        // The size after ten whole rows, to which the file must return after the failed write.
        const qint64 whole = QFileInfo(path).size();
        QVERIFY(whole > 0);

        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error that the capture can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        rlimit cut = saved;
        // Room for one more row and seven bytes of the next. The rows are equally long, so the
        // first entry's line gives the size. Only the soft limit is lowered, which lets the
        // process raise it again afterwards.
        cut.rlim_cur = rlim_t(whole + csvLine(t.store().entry(0)).size() + 7); // a row and a bit
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &cut) == 0);
        for (int i = 0; i < 10; ++i)
            t.recordFrame(frameAt(utc(1, 9, 1, 0) + i));
        t.refresh();
        // The limit holds for every file the process writes, so it is lifted before anything else
        // is written or checked.
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &saved) == 0);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!log.page().chkTrafficCapture->isChecked());
        // Ten rows were waiting, but the failure is reported once.
        QCOMPARE(log.dialogs.messages.size(), 1);
        QVERIFY2(log.dialogs.texts().constFirst().startsWith(QStringLiteral("记录到文件失败：")),
                 qPrintable(log.dialogs.texts().constFirst()));
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.endsWith("\r\n"));
        // The one row that would have fitted is gone too: the file is back at its size before the
        // failed write, not just cut at the last line end.
        QCOMPARE(bytes.size(), whole);

        log.page().chkTrafficCapture->setChecked(true);
        t.recordFrame(frameAt(utc(1, 9, 2, 0)));
        t.refresh();
        bytes = fileBytes(path);
        // Only the new row follows. The ten rows of the failed write remain in the log but are not
        // written again when the capture restarts.
        QCOMPARE(bytes.mid(whole), csvLine(t.store().entry(t.store().endSeq() - 1)));
    }

    // A day's file that ends in the middle of a row, as one cut by a crash does: the capture
    // leaves it as it is and goes on in the day's next part.
    void captureAfterAHalfRow()
    {
        Log log;
        TrafficController &t = log.t();
        QVERIFY(QDir().mkpath(log.trafficDir()));
        const QDir dir(log.trafficDir());
        // The last row has no line end, and that is what marks the file as cut. Appending to it
        // would join the new row to the broken one.
        const QByteArray half = csvHead() + "2024-05-01 09:00:00.000,127.0.0.1:40001,发送,8,02 0";
        QFile cut(dir.filePath(QStringLiteral("traffic-2024-05-01.csv")));
        QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(half) == half.size());
        // Closed here so that the half row is on disk before the capture looks at the file.
        cut.close();
        log.page().chkTrafficCapture->setChecked(true);
        t.recordFrame(frameAt(utc(1, 9, 5, 0)));
        t.refresh();
        QVERIFY(log.dialogs.messages.isEmpty());
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("traffic-2024-05-01.csv"))), half);
        // The next part starts with a head of its own, like any new file.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("traffic-2024-05-01-2.csv"))),
                 csvHead() + csvLine(t.store().entry(t.store().endSeq() - 1)));
    }

    // The capture files together stay within their bound: the oldest go first, the file in
    // use never; other files in the directory are not touched.
    void captureDirectoryBound()
    {
        Log log;
        TrafficController &t = log.t();
        QVERIFY(QDir().mkpath(log.trafficDir()));
        const QDir dir(log.trafficDir());
        // At 4000 bytes the old capture file alone is over the bound of 3000. The text file has
        // the same size but a name that is not a capture file's, so it should neither be removed
        // nor count towards the bound.
        const QByteArray old(4000, 'x');
        for (const char *name : {"traffic-2024-04-30.csv", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        // Both limits are set before the capture starts, because the bound is applied as soon as
        // it is switched on: the old file must be gone before the first frame is recorded.
        t.capture().setRotationBytes(1000);
        t.capture().setBoundBytes(3000);
        log.page().chkTrafficCapture->setChecked(true);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("traffic-2024-04-30.csv"))));
        for (int i = 0; i < 100; ++i)
            t.recordFrame(frameAt(utc(1, 10, 0, 0) + 100 * i));
        t.refresh();
        QVERIFY(log.dialogs.messages.isEmpty());
        const QStringList files = dir.entryList({QStringLiteral("traffic-*.csv")}, QDir::Files);
        qint64 total = 0;
        int highest = 0;
        for (const QString &name : files) {
            total += QFileInfo(dir.filePath(name)).size();
            // The part number follows the fourth hyphen: "traffic-2024-05-01-7.csv" gives "7". The
            // day's first part has no such field and gives an empty string, which counts as 1.
            const QString part = name.section(u'-', 4).section(u'.', 0, 0);
            highest = std::max(highest, part.isEmpty() ? 1 : part.toInt());
        }
        QVERIFY2(total <= 3000, qPrintable(QString::number(total)));
        QVERIFY(files.size() >= 2);
        // The day's first part is the oldest file of this run, so it has to go before the later
        // ones.
        QVERIFY2(!files.contains(QStringLiteral("traffic-2024-05-01.csv")), qPrintable(files.join(u' ')));
        // The highest part is the file in use. It must still be there, and end with the newest
        // entry.
        QVERIFY(files.contains(QStringLiteral("traffic-2024-05-01-%1.csv").arg(highest)));
        QVERIFY(fileBytes(dir.filePath(QStringLiteral("traffic-2024-05-01-%1.csv").arg(highest)))
                    .endsWith(csvLine(t.store().entry(t.store().endSeq() - 1))));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("notes.txt"))).size(), old.size());
    }
};

// The main function made here creates the application object that the windows need. As the test
// class is declared in this source file, its moc code has to be included after it.
QTEST_MAIN(tst_TrafficLog)
#include "tst_trafficlog.moc"
