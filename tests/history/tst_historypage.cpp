// Page "历史数据" and the recording behind it, on a whole main window: suspect marks on the value
// boxes, a database that cannot be used at start, retention at start, the chart and the map of
// a known history, zoom, and the export with its progress and cancel.

#include "acquisition/valuegrid.h"
#include "app/mainwindow.h"
#include "history/historycontroller.h"
#include "history/historywriter.h"
#include "history/mapmodel.h"
#include "historyfixture.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDateTime>
#include <QFileInfo>
#include <QValueAxis>
#include <QtWidgets>

using namespace kx;
using namespace kx::test;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

struct Window {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> w;
    // setup: the lines of setup.set; history: replies stored before the window starts. The
    // known histories are older than a year, so they are kept for ever, every reading as it came,
    // unless setup says.
    explicit Window(QByteArray setup = {}, const std::vector<ReplyRecord> &history = {})
    {
        writeFile(dir.filePath(QStringLiteral("ModSet.set")), "1,2,8,1\r\n");
        if (!setup.contains("historyDays"))
            setup += "\"historyDays\",\"0\"\r\n";
        if (!setup.contains("historyRawDays"))
            setup += "\"historyRawDays\",\"0\"\r\n";
        writeFile(dir.filePath(QStringLiteral("setup.set")), setup);
        if (!history.empty()) {
            HistoryStore s;
            [&] { QVERIFY(s.open(path())); }();
            [&] { QVERIFY(s.record(history)); }();
        }
    }
    void start()
    {
        w = std::make_unique<MainWindow>(MainWindowOptions{
            dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    }
    QString path() const { return dir.filePath(kHistoryFile); }
    HistoryController &h() { return w->history(); }
    HistoryForm &f() { return w->historyForm(); }
    const ValueBoxCell *box(int group, int k) { return &w->form().grid->txtValue(group, k); }
    void show(int group, qint64 timeMs, std::initializer_list<int> hundredths)
    {
        ReadingsEvent e;
        e.timeMs = timeMs;
        e.endpoint = QStringLiteral("192.168.1.20:4001");
        e.ipv4 = kModuleIp;
        e.address = 1;
        e.group = group;
        int p = 0;
        for (int v : hundredths)
            e.readings.append({++p, Reading::State::Temperature, v});
        w->session().publishReadings(e);
    }
    void customRange(qint64 from, qint64 to)
    {
        f().cboHisRange->setCurrentIndex(3);
        f().dtpHisFrom->setDateTime(QDateTime::fromMSecsSinceEpoch(from));
        f().dtpHisTo->setDateTime(QDateTime::fromMSecsSinceEpoch(to));
    }
    QList<QLineSeries *> lines()
    {
        QList<QLineSeries *> out;
        for (QAbstractSeries *s : f().chtHisTrend->chart()->series())
            if (s->type() == QAbstractSeries::SeriesTypeLine)
                out.append(static_cast<QLineSeries *>(s));
        return out;
    }
};

} // namespace

class tst_HistoryPage : public QObject {
    Q_OBJECT
private slots:
    void suspectReadingsAreMarked_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QString>("jumpTip");
        QTest::newRow("default jump of 10 degrees")
            << QByteArray() << QStringLiteral("可疑：10分钟内由25.00跳变到40.00");
        QTest::newRow("\"suspectJump\" of 20") << QByteArray("\"suspectJump\",\"20\"\r\n") << QString();
    }
    void suspectReadingsAreMarked()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QString, jumpTip);
        Window r(setup);
        r.start();
        QVERIFY(r.dialogs.messages.isEmpty());
        const QString powerOn = QStringLiteral("可疑：85.00是传感器上电后尚未转换时的值");
        r.show(2, kT0, {8500, 2400});
        QCOMPARE(r.box(2, 0)->toolTip(), powerOn);
        QCOMPARE(r.box(2, 1)->toolTip(), QString());
        r.show(2, kT0 + 3000, {2500, 2400});
        QCOMPARE(r.box(2, 0)->toolTip(), QString());
        r.show(2, kT0 + 6000, {4000, 2400});
        QCOMPARE(r.box(2, 0)->toolTip(), jumpTip);
        QCOMPARE(r.box(1, 0)->toolTip(), QString());
        // The store has the same marks.
        QTRY_COMPARE(r.h().writer()->written(), quint64(3));
        const qint64 module = r.h().reader().modules().value(0).id;
        QList<Suspicion> marks;
        for (const StoredReading &s : r.h().reader().suspects(module, 2, 1, 0, kT0 + 10000))
            marks.append(s.suspect);
        QCOMPARE(marks, jumpTip.isEmpty() ? QList<Suspicion>{Suspicion::PowerOnValue}
                                          : (QList<Suspicion>{Suspicion::PowerOnValue, Suspicion::Jump}));
    }

    // One "系统提示" box names the file and the reason, with the other start-up problems; the
    // tool runs on without history and never writes the file.
    void unusableDatabaseAtStart()
    {
        Window r("\"historyDays\",\"many\"\r\n");
        const QByteArray garbage = QByteArray("not a database ").repeated(100);
        writeFile(r.path(), garbage);
        r.start();
        QCOMPARE(r.dialogs.messages.size(), 1);
        QCOMPARE(r.dialogs.messages[0].title, QStringLiteral("系统提示"));
        const QString text = r.dialogs.messages[0].text;
        QVERIFY2(text.contains(QStringLiteral("“historyDays”")), qPrintable(text));
        QVERIFY2(
            text.contains(QStringLiteral("历史数据库“%1”无法使用：文件不是数据库或已损坏").arg(r.path())),
            qPrintable(text));
        QVERIFY(!r.h().isRecording());
        QVERIFY(!r.f().cmdHisExport->isEnabled());
        QVERIFY(r.f().lblHisState->text().startsWith(QStringLiteral("历史数据不可用")));
        r.show(1, kT0, {8500});
        QCOMPARE(r.box(1, 0)->toolTip(), QStringLiteral("可疑：85.00是传感器上电后尚未转换时的值"));
        r.w.reset();
        QCOMPARE(fileBytes(r.path()), garbage);
        QCOMPARE(QDir(r.dir.path()).entryList({kHistoryFile + QLatin1Char('*')}).size(), 1);
    }

    void oldReadingsGoAtStart()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::vector<ReplyRecord> history;
        for (int k = 0; k < 30; ++k)
            history.push_back(fullReply(now - 3 * 86400000LL + k * 1000, 1, 8)); // three days old
        history.push_back(fullReply(now - 3600000, 1, 8));
        Window r("\"historyDays\",\"1\"\r\n", history);
        r.start();
        QVERIFY(r.h().isRecording());
        const qint64 module = r.h().reader().modules().value(0).id;
        QTRY_COMPARE(r.h().reader().count({module, {}, {}, 0, now}), 8);
    }

    // A sensor heard for the first time, on a new channel or further down a known one, joins the
    // lists beside the map while the page is in front.
    void newSensorsJoinTheLists()
    {
        Window r;
        r.start();
        r.w->form().SSTab2->setCurrentIndex(3);
        r.show(1, kT0, {2500, 2501});
        QTRY_COMPARE(r.f().lstHisPosition->count(), 2);
        QCOMPARE(r.f().lstHisChannel->count(), 1);
        r.show(1, kT0 + 3000, {2500, 2501, 2502});
        QTRY_COMPARE(r.f().lstHisPosition->count(), 3);
        QCOMPARE(r.f().mapModel->rowCount(), 3);
        r.show(2, kT0 + 6000, {2600});
        QTRY_COMPARE(r.f().lstHisChannel->count(), 2);
        QCOMPARE(r.f().mapModel->columnCount(), 2);
        QCOMPARE(r.f().lstHisPosition->count(), 3);
    }

    // The names file's names stand beside the numbers: the module list, the channel and
    // position lists, the map's headers and the chart's legend.
    void namesBesideNumbers()
    {
        Window r({}, {reply(kT0, 1, {temp(1, 2000), temp(2, 2100)}), reply(kT0, 2, {temp(1, 2200), temp(2, 2300)})});
        writeFile(r.dir.filePath(QStringLiteral("names.ini")),
                  "[module 192.168.1.20-1]\nname=3号仓\nchannel 1=东1缆\nposition 1=顶层\n"
                  "channel 2 position 2=2.5m\n");
        r.start();
        r.w->form().SSTab2->setCurrentIndex(3);
        QCOMPARE(r.f().cboHisModule->currentText(), QStringLiteral("3号仓 地址1 192.168.1.20"));
        QCOMPARE(r.f().lstHisChannel->item(0)->text(), QStringLiteral("通道1 东1缆"));
        QCOMPARE(r.f().lstHisChannel->item(1)->text(), QStringLiteral("通道2"));
        QCOMPARE(r.f().mapModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("通道1 东1缆"));
        QCOMPARE(r.f().mapModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("通道2"));
        // A place the channels do not share heads no row; one both have does.
        QCOMPARE(r.f().mapModel->headerData(0, Qt::Vertical).toString(), QStringLiteral("1# 顶层"));
        QCOMPARE(r.f().mapModel->headerData(1, Qt::Vertical).toString(), QStringLiteral("2#"));
        r.f().lstHisChannel->selectAll();
        QCOMPARE(r.f().lstHisPosition->item(0)->text(), QStringLiteral("1# 顶层"));
        QCOMPARE(r.f().lstHisPosition->item(1)->text(), QStringLiteral("2#"));
        r.f().lstHisPosition->selectAll();
        r.customRange(kT0, kT0 + 1000);
        r.f().cmdHisQuery->click();
        QStringList names;
        for (QLineSeries *s : r.lines())
            names << s->name();
        QCOMPARE(names, (QStringList{QStringLiteral("通道1 东1缆 1# 顶层"), QStringLiteral("通道1 东1缆 2#"),
                                     QStringLiteral("通道2 1# 顶层"), QStringLiteral("通道2 2# 2.5m")}));
    }

    void chartAndMapOfAKnownHistory()
    {
        std::vector<ReplyRecord> history;
        for (int k = 0; k < 600; ++k) {
            const int v = 2000 + k; // a degree up every 100 readings
            history.push_back(reply(kT0 + 3000 * k, 1, {temp(1, v), temp(2, v + 500), temp(3, 1000)}));
            history.push_back(
                reply(kT0 + 3000 * k, 2, {temp(1, 3000), state(2, Reading::State::NotConnected)}));
        }
        history.push_back(reply(kT0 + 3000 * 600, 1, {temp(1, 8500, Suspicion::PowerOnValue)}));
        Window r({}, history);
        r.start();
        r.w->resize(1600, 900);
        r.w->form().SSTab2->setCurrentIndex(3);
        r.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.w.get()));
        QCOMPARE(r.f().cboHisModule->currentText(), QStringLiteral("地址1 192.168.1.20"));
        QCOMPARE(r.f().lstHisChannel->count(), 2);
        QCOMPARE(r.f().lstHisPosition->count(), 3);
        r.f().lstHisPosition->item(1)->setSelected(true);
        const qint64 end = kT0 + 3000 * 600 + 1000;
        r.customRange(kT0, end);
        QSignalSpy shown(&r.h(), &HistoryController::trendShown);
        // Before the first query the chart says what to do.
        QVERIFY(r.f().chtHisTrend->emptyHintShown());
        r.f().cmdHisQuery->click();
        QCOMPARE(shown.size(), 1);
        QVERIFY(!r.f().chtHisTrend->emptyHintShown());
        const QList<QLineSeries *> lines = r.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0]->pen().color() != lines[1]->pen().color());
        QCOMPARE(lines[0]->name(), QStringLiteral("通道1 1#"));
        QCOMPARE(lines[1]->name(), QStringLiteral("通道1 2#"));
        // The drift from 20.00 to 25.99, the last reading 85.00 marked.
        const QList<QPointF> p1 = lines[0]->points();
        QCOMPARE(p1.first(), QPointF(double(kT0), 20.0));
        QCOMPARE(p1.last(), QPointF(double(kT0 + 3000 * 600), 85.0));
        for (qsizetype k = 1; k < p1.size(); ++k)
            QVERIFY(p1[k].y() > p1[k - 1].y() && p1[k].x() > p1[k - 1].x());
        QVERIFY(p1.size() > 100 && p1[p1.size() - 2].y() > 25.9);
        QCOMPARE(lines[1]->points().first().y(), 25.0);
        QList<QPointF> marks;
        for (QAbstractSeries *s : r.f().chtHisTrend->chart()->series())
            if (s->type() == QAbstractSeries::SeriesTypeScatter)
                marks += static_cast<QScatterSeries *>(s)->points();
        QCOMPARE(marks, QList<QPointF>{QPointF(double(kT0 + 3000 * 600), 85.0)});
        QCOMPARE(r.f().chtHisTrend->timeAxis()->min().toMSecsSinceEpoch(), kT0);
        // Thirty minutes shown: the time of day on the axis, temperatures at round steps.
        QCOMPARE(r.f().chtHisTrend->timeAxis()->format(), QStringLiteral("HH:mm"));
        // As many time labels as the plot's width has room for.
        const int timeTicks = r.f().chtHisTrend->timeAxis()->tickCount();
        QVERIFY(timeTicks >= 2 && r.f().chtHisTrend->chart()->plotArea().width() / (timeTicks - 1) >= 100);
        const QValueAxis *values = r.f().chtHisTrend->valueAxis();
        QCOMPARE(values->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(values->tickAnchor(), 0.0);
        QCOMPARE(values->tickInterval(), 10.0);

        // The readout under the pointer: the nearest point's curve, time and temperature; none
        // far from every curve.
        {
            TrendView *v = r.f().chtHisTrend;
            const QPointF first = v->mapFromScene(
                v->chart()->mapToScene(v->chart()->mapToPosition(p1.first(), lines[0])));
            QCOMPARE(v->readoutAt(first),
                     QStringLiteral("通道1 1#  %1  20.00 ℃")
                         .arg(QDateTime::fromMSecsSinceEpoch(kT0).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            const QPointF near = first + QPointF(3, -2);
            QMouseEvent move(QEvent::MouseMove, near, v->viewport()->mapToGlobal(near), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &move);
            QVERIFY(v->readoutText().startsWith(QStringLiteral("通道1 1#")));
            const QRectF plot = v->chart()->plotArea();
            const QPointF top = v->mapFromScene(v->chart()->mapToScene(plot.topLeft() + QPointF(plot.width() / 2, 5)));
            QCOMPARE(v->readoutAt(top), QString());
        }

        // The wheel zooms into the time around the pointer; the line is read again for it.
        TrendView *view = r.f().chtHisTrend;
        const QPointF centre =
            view->mapFromScene(view->chart()->mapToScene(view->chart()->plotArea().center()));
        view->zoomAround(centre, 0.25, Qt::Horizontal);
        QTRY_COMPARE(shown.size(), 2);
        const qint64 from = view->timeAxis()->min().toMSecsSinceEpoch();
        const qint64 to = view->timeAxis()->max().toMSecsSinceEpoch();
        QVERIFY(from > kT0 && to < end && to - from < (end - kT0) / 3);
        for (const QPointF &p : r.lines()[0]->points())
            QVERIFY(p.x() >= from && p.x() <= to + 1);
        r.f().cmdHisReset->click();
        QCOMPARE(view->timeAxis()->min().toMSecsSinceEpoch(), kT0);

        // The map: the newest of every channel and position.
        const TemperatureMapModel *m = r.f().mapModel;
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("85.00"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("30.99"));
        QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("未接"));
        QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), temperatureColour(85, 10, 85));
    }

    void exportWithProgressAndCancel()
    {
        std::vector<ReplyRecord> history;
        for (int k = 0; k < 800; ++k) // 128,000 readings
            history.push_back(fullReply(kT0 + 3000 * k, 1, 160));
        Window r({}, history);
        r.start();
        r.f().lstHisPosition->selectAll();
        r.customRange(kT0, kT0 + 3000 * 800);
        const QString out = r.dir.filePath(QStringLiteral("export.csv"));
        r.dialogs.fileAnswers.enqueue(r.dir.filePath(QStringLiteral("export")));
        bool sawProgress = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *d = r.w->findChild<QProgressDialog *>(QStringLiteral("dlgHisExport"));
                d && d->isVisible()) {
                sawProgress = true;
                d->cancel();
            }
        });
        poll.start();
        r.f().cmdHisExport->click();
        poll.stop();
        QVERIFY(sawProgress);
        QCOMPARE(r.dialogs.fileRequests.size(), 1);
        QCOMPARE(r.dialogs.fileRequests[0].request.title, QStringLiteral("导出CSV"));
        // The dialog offers a name of module, address and start, as the report's does.
        QCOMPARE(QFileInfo(r.dialogs.fileRequests[0].request.directory).fileName(),
                 QStringLiteral("历史数据_192.168.1.20_1_%1.csv")
                     .arg(QDateTime::fromMSecsSinceEpoch(kT0).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        QVERIFY(!QFile::exists(out));
        QCOMPARE(r.f().lblHisState->text(), QStringLiteral("导出已取消，未写入文件"));

        r.dialogs.fileAnswers.enqueue(out);
        r.f().cmdHisExport->click();
        QVERIFY(r.dialogs.messages.isEmpty());
        QCOMPARE(fileBytes(out).count("\r\n"), 1 + 800 * 160);
        QVERIFY(fileBytes(out).startsWith("\xEF\xBB\xBF"));
    }

    // A link at the CSV's path is not written through; a file there is asked about when the
    // dialog asked about another name (".csv" added).
    void exportChecksThePath_data()
    {
        QTest::addColumn<QString>("at"); // what export.csv is
        QTest::addColumn<QString>("message");
        QTest::newRow("a link to nothing")
            << "link" << QStringLiteral("“%1”是符号链接，不写入它所指的文件；请另选文件名");
        QTest::newRow("a file, kept") << "file" << QStringLiteral("文件“%1”已存在，要替换它吗？");
    }
    void exportChecksThePath()
    {
        QFETCH(QString, at);
        QFETCH(QString, message);
        std::vector<ReplyRecord> history{fullReply(kT0, 1, 4)};
        Window r({}, history);
        r.start();
        r.f().lstHisPosition->selectAll();
        r.customRange(kT0 - 1000, kT0 + 1000);
        const QString out = r.dir.filePath(QStringLiteral("export.csv"));
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("theirs.csv"));
        if (at == QLatin1String("link")) {
            QVERIFY(QFile::link(target, out));
        } else {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        r.dialogs.answers.enqueue(MsgAnswer::Cancel);
        r.dialogs.fileAnswers.enqueue(r.dir.filePath(QStringLiteral("export")));
        r.f().cmdHisExport->click();
        QCOMPARE(r.dialogs.texts(), QStringList{message.arg(QDir::toNativeSeparators(out))});
        QVERIFY(!QFile::exists(target));
        if (at == QLatin1String("file"))
            QCOMPARE(fileBytes(out), QByteArray("old"));
    }

    // "每次读取一行": a line per read, the names file's places beside the position numbers where
    // the chosen channels agree on them.
    void exportWide_data()
    {
        QTest::addColumn<QList<int>>("channels"); // rows of the channel list chosen
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("lines");
        QTest::newRow("one channel") << QList<int>{1} << QByteArray("位置1 顶层,位置2 东2.5m,位置3,可疑,模块名称,通道名称") << 2;
        QTest::newRow("channels that differ on a place")
            << QList<int>{0, 1} << QByteArray("位置1 顶层,位置2,位置3,可疑,模块名称,通道名称") << 4;
    }
    void exportWide()
    {
        QFETCH(QList<int>, channels);
        QFETCH(QByteArray, header);
        QFETCH(int, lines);
        Window r({}, {fullReply(kT0, 1, 3), fullReply(kT0, 2, 3), fullReply(kT0 + 3000, 1, 3),
                      fullReply(kT0 + 3000, 2, 3)});
        writeFile(r.dir.filePath(QStringLiteral("names.ini")),
                  "[default]\nposition 1=顶层\n[module 192.168.1.20-1]\nchannel 2 position 2=东2.5m\n");
        r.start();
        r.f().lstHisChannel->clearSelection();
        for (int row : channels)
            r.f().lstHisChannel->item(row)->setSelected(true);
        r.f().lstHisPosition->selectAll();
        r.customRange(kT0, kT0 + 6000);
        r.f().chkHisWide->setChecked(true);
        const QString out = r.dir.filePath(QStringLiteral("wide.csv"));
        r.dialogs.fileAnswers.enqueue(out);
        r.f().cmdHisExport->click();
        QVERIFY(r.dialogs.messages.isEmpty());
        const QList<QByteArray> got = fileBytes(out).split('\n');
        QCOMPARE(got.size(), 1 + lines + 1); // the header, the reads, nothing after the last CR LF
        QVERIFY2(got[0].endsWith("通道," + header + "\r"), got[0]);
        QCOMPARE(got[1].count(','), 5 + 3 + 2);
    }

    void controlsAreNamed()
    {
        Window r;
        r.start();
        // The page is built when its tab is first chosen, in the tab it always had.
        QVERIFY(!r.w->findChild<QWidget *>(QStringLiteral("cboHisModule")));
        r.w->form().SSTab2->setCurrentIndex(3);
        for (const char *name :
             {"cboHisModule", "lstHisChannel", "lstHisPosition", "cboHisRange", "dtpHisFrom", "dtpHisTo",
              "cmdHisQuery", "cmdHisReset", "cmdHisExport", "chkHisWide", "chtHisTrend", "picHisMap"}) {
            auto *w = r.w->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(w && !w->accessibleName().isEmpty(), name);
            QVERIFY(r.f().page->isAncestorOf(w));
        }
        QCOMPARE(r.w->form().SSTab2->indexOf(r.f().page), 3);
    }
};

QTEST_MAIN(tst_HistoryPage)
#include "tst_historypage.moc"
