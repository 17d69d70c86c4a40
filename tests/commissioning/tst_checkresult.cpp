// The judgement of a check's findings: the rows of the results table, the verdict of every serial
// number within the module, the JSON of the report and the rich text the PDF is made from.

#include "commissioning/checkresult.h"
#include "commissioning/report.h"
#include "protocol/onewire.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

using namespace kx;

// Builds check runs by hand and compares what is made of them with texts written out in full.
// Small helpers give a sound channel, in which a test then spoils one thing. A run goes through
// summarise(), which gives one summary per channel; the table cells, problem lines and serial
// verdicts come from there, and moduleVerdict() takes the run together with those summaries. The
// JSON, HTML and PDF functions are given the run alone and have to arrive at the same findings.
// Each test builds its own data, so their order does not matter.
Q_DECLARE_METATYPE(kx::CheckRun)
Q_DECLARE_METATYPE(kx::ChannelCheck)
Q_DECLARE_METATYPE(kx::SerialListComparison)

namespace {

// A valid ROM code whose second byte is n.
SerialEntry rom(int n, uint8_t family = kFamilyCode)
{
    SerialBytes s{family, uint8_t(n), 0x4B, 0x3A, 0x51, 0x00, 0x00, 0};
    // The check byte covers the family code as well, so rom(1, 0x10) has a matching check byte and
    // only the family fault. The number must fit a byte: beyond 255 it would wrap and repeat an
    // earlier serial number.
    s[7] = oneWireCrc8(std::span(s.data(), 7));
    return s;
}
// Flipping one bit of a matching check byte is certain to make it wrong, while the family code
// stays right, so only the check byte fault is reported.
SerialEntry brokenCrc(int n)
{
    SerialEntry s = rom(n);
    (*s)[7] ^= 0x01;
    return s;
}
// Eight zero bytes are an entry that was read and is blank. It is judged differently from
// std::nullopt, which has no bytes and counts as wrong in both check byte and family code.
const SerialEntry kEmpty = SerialBytes{};

// The value is in hundredths of a degree: 2501 is shown as 25.01.
Reading temp(int position, int hundredths)
{
    return {position, Reading::State::Temperature, hundredths};
}
// The 0 stands for no temperature and must not reach the minimum or maximum; json() would
// otherwise find 0 instead of 25.01 as the minimum.
Reading state(int position, Reading::State s)
{
    return {position, s, 0};
}

// The number found by the search is given apart from the serial numbers read back, so that a test
// can let the two disagree. The numbers of tries keep their defaults.
ChannelCheck answered(int channel, int found, QList<SerialEntry> serials, QList<Reading> readings)
{
    ChannelCheck c;
    c.channel = channel;
    c.search = c.readBack = c.read = StepState::Answered;
    c.found = found;
    c.serials = serials;
    c.readings = readings;
    return c;
}

// The channel count follows from the list, and expected is the number of sensors each channel
// should have. A test with another number than three has to pass it, or every count is reported as
// wrong.
CheckRun runOf(QList<ChannelCheck> channels, int expected = 3)
{
    CheckRun r;
    r.endpoint = QStringLiteral("127.0.0.1:4001");
    r.address = 5;
    r.sensorsPerChannel = expected;
    r.channelCount = int(channels.size());
    r.channels = channels;
    return r;
}

// Three ordinary temperatures whose lowest, 25.01, and highest, 25.03, appear in the cells of many
// rows below.
const QList<Reading> kThreeReadings{temp(1, 2501), temp(2, 2502), temp(3, 2503)};

} // namespace

class tst_CheckResult : public QObject {
    Q_OBJECT
private slots:
    // The cells are, in order: channel, sensors expected, found, read back, valid, invalid, empty,
    // duplicates, readings, the two states without a temperature, suspect, lowest, highest and
    // verdict. A new column in the table shifts the cells of every row here.
    void rows_data()
    {
        QTest::addColumn<CheckRun>("run");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("verdicts");

        QTest::newRow("all well") << runOf({answered(1, 3, {rom(1), rom(2), rom(3)}, kThreeReadings)}) << 0
                                  << QStringList{"1", "3", "3", "3", "3",     "0",     "0",   "0",
                                                 "3", "0", "0", "0", "25.01", "25.03", "合格"}
                                  << QStringList() << QStringList{"有效", "有效", "有效"};
        // The cell counts the serial numbers involved, 2, while the problem counts groups, 1. Both
        // stay valid, since duplication is a fault beside validity, and each verdict names the
        // other position.
        QTest::newRow("same serial twice on a channel")
            << runOf({answered(1, 3, {rom(1), rom(2), rom(1)}, kThreeReadings)}) << 0
            << QStringList{"1", "3", "3", "3", "3",     "0",     "0",     "2",
                           "3", "0", "0", "0", "25.01", "25.03", "不合格"}
            << QStringList{"重复1组：01=03"} << QStringList{"有效，重复（03）", "有效", "有效，重复（01）"};
        {
            // rom(2) sits at position 2 of channel 1 and position 1 of channel 2. The duplicate is
            // only found by looking across the whole module, and each channel reports it from its
            // own side with a count of 1.
            const CheckRun across = runOf({answered(1, 3, {rom(1), rom(2), rom(3)}, kThreeReadings),
                                           answered(2, 3, {rom(2), rom(4), rom(5)}, kThreeReadings)});
            QTest::newRow("same serial on two channels, first")
                << across << 0 << QStringList{"1", "3", "3", "3", "3",     "0",     "0",     "1",
                                              "3", "0", "0", "0", "25.01", "25.03", "不合格"}
                << QStringList{"重复1组：02=通道2 01"}
                << QStringList{"有效", "有效，重复（通道2 01）", "有效"};
            QTest::newRow("same serial on two channels, second")
                << across << 1 << QStringList{"2", "3", "3", "3", "3",     "0",     "0",     "1",
                                              "3", "0", "0", "0", "25.01", "25.03", "不合格"}
                << QStringList{"重复1组：01=通道1 02"}
                << QStringList{"有效，重复（通道1 02）", "有效", "有效"};
        }
        // The unreadable entry at position 4 is listed under both faults, so the problems name two
        // and two positions, yet the invalid cell is 3 because it counts entries. The blank at
        // position 3 is counted apart and is not invalid.
        QTest::newRow("family code and check byte wrong, empty, unreadable")
            << runOf({answered(1, 3, {rom(1, 0x10), brokenCrc(2), kEmpty, std::nullopt}, kThreeReadings)}, 4)
            << 0 << QStringList{"1", "4", "3", "4", "0",     "3",     "1",     "0",
                                "3", "0", "0", "0", "25.01", "25.03", "不合格"}
            << QStringList{"搜索发现3个传感器，应有4个", "校验码错误2个：02、04", "族码错误2个：01、04",
                           "空白1个：03", "读数3个，应有4个"}
            << QStringList{"族码错误", "校验码错误", "空白", "族码错误、校验码错误"};
        // One missing sensor gives three problems, since search, read back and reading are each
        // held against the expected number.
        QTest::newRow("fewer than configured")
            << runOf({answered(1, 2, {rom(1), rom(2)}, {temp(1, 2501), temp(2, 2502)})}) << 0
            << QStringList{"1", "3", "2", "2", "2",     "0",     "0",     "0",
                           "2", "0", "0", "0", "25.01", "25.02", "不合格"}
            << QStringList{"搜索发现2个传感器，应有3个", "读回2个序列号，应有3个", "读数2个，应有3个"}
            << QStringList{"有效", "有效"};
        {
            // Two positions have no temperature and the third is suspect, so no value is left for
            // the extremes and both cells show a dash.
            ChannelCheck c = answered(1, 3, {rom(1), rom(2), rom(3)},
                                      {state(1, Reading::State::NotConnected), temp(2, 8500),
                                       state(3, Reading::State::NotRecognised)});
            c.suspicious.insert(2, QStringLiteral("可疑：85.00是传感器上电后尚未转换时的值"));
            QTest::newRow("states and a suspect reading, which no extreme counts")
                << runOf({c}) << 0
                << QStringList{"1", "3", "3", "3", "3", "0", "0", "0", "3", "1", "1", "1", "—", "—", "不合格"}
                << QStringList{"未接1个：01", "未识1个：03", "可疑读数1个：02"}
                << QStringList{"有效", "有效", "有效"};
        }
        {
            // A step without an answer says so in its own cell, and the counts that depend on it
            // are dashes rather than zeros, which would look like a result.
            ChannelCheck silent;
            silent.channel = 1;
            silent.search = silent.readBack = silent.read = StepState::NoAnswer;
            QTest::newRow("no answers")
                << runOf({silent}) << 0
                << QStringList{"1",      "3", "无应答", "无应答", "—", "—", "—",     "—",
                               "无应答", "—", "—",      "—",      "—", "—", "不合格"}
                << QStringList{"搜索无应答", "读序列号无应答", "读温度无应答"} << QStringList();
            // Steps left at their defaults were never run. They get other words than an unanswered
            // step, but the channel fails all the same.
            ChannelCheck notRun;
            notRun.channel = 1;
            QTest::newRow("not run") << runOf({notRun}) << 0
                                     << QStringList{"1",      "3", "未检查", "未检查", "—", "—", "—",     "—",
                                                    "未检查", "—", "—",      "—",      "—", "—", "不合格"}
                                     << QStringList{"未搜索传感器", "未读序列号", "未读温度"}
                                     << QStringList();
        }
        // -1 is -0.01, so the highest value is 0. It must show as 0.00 and not be taken for a
        // missing one.
        QTest::newRow("negative temperatures")
            << runOf({answered(1, 3, {rom(1), rom(2), rom(3)}, {temp(1, -1005), temp(2, 0), temp(3, -1)})})
            << 0 << QStringList{"1", "3", "3", "3", "3",      "0",    "0",   "0",
                                "3", "0", "0", "0", "-10.05", "0.00", "合格"}
            << QStringList() << QStringList{"有效", "有效", "有效"};
    }
    // summarise() must keep the order of the channels and drop none, because row picks the summary
    // by its index in the run.
    void rows()
    {
        QFETCH(CheckRun, run);
        QFETCH(int, row);
        const QList<ChannelSummary> rows = summarise(run);
        QCOMPARE(rows.size(), run.channels.size());
        const ChannelSummary &s = rows[row];
        QTEST(summaryCells(s), "cells");
        QTEST(s.problems, "problems");
        QStringList verdicts;
        for (const SerialVerdict &v : s.verdicts)
            verdicts << v.text();
        QTEST(verdicts, "verdicts");
        // Cells and headers are made by separate functions; a difference in length would put
        // values under the wrong heading.
        QCOMPARE(summaryCells(s).size(), summaryHeaders().size());
    }

    // The verdict rules, one row each: the first channel's verdict, the problem that decides it,
    // and the module's verdict with its reasons.
    void verdicts_data()
    {
        QTest::addColumn<CheckRun>("run");
        QTest::addColumn<bool>("channelPassed");
        QTest::addColumn<QString>("problem"); // the last problem named, empty for none
        QTest::addColumn<QStringList>("reasons");
        const QList<SerialEntry> good{rom(1), rom(2), rom(3)};
        // The module's reasons name only the failing channel. What is wrong with it stays in that
        // channel's own problems.
        const QStringList channel1{"通道1不合格"};
        auto one = [](const ChannelCheck &c) { return runOf({c}); };
        QTest::newRow("all well") << one(answered(1, 3, good, kThreeReadings)) << true << QString()
                                  << QStringList();
        // Three serial numbers are still read back here, so the count of the search is the only
        // thing that can fail the channel.
        QTest::newRow("a sensor not found")
            << one(answered(1, 2, good, kThreeReadings)) << false << "搜索发现2个传感器，应有3个" << channel1;
        QTest::newRow("a serial not read back") << one(answered(1, 3, {rom(1), rom(2)}, kThreeReadings))
                                                << false << "读回2个序列号，应有3个" << channel1;
        QTest::newRow("invalid serial") << one(answered(1, 3, {rom(1), brokenCrc(2), rom(3)}, kThreeReadings))
                                        << false << "校验码错误1个：02" << channel1;
        QTest::newRow("wrong family") << one(answered(1, 3, {rom(1), rom(2), rom(3, 0x10)}, kThreeReadings))
                                      << false << "族码错误1个：03" << channel1;
        QTest::newRow("empty serial") << one(answered(1, 3, {rom(1), kEmpty, rom(3)}, kThreeReadings))
                                      << false << "空白1个：02" << channel1;
        QTest::newRow("duplicate serial") << one(answered(1, 3, {rom(1), rom(2), rom(2)}, kThreeReadings))
                                          << false << "重复1组：02=03" << channel1;
        QTest::newRow("a reading short") << one(answered(1, 3, good, {temp(1, 2501), temp(2, 2502)})) << false
                                         << "读数2个，应有3个" << channel1;
        QTest::newRow("未接") << one(answered(
                                     1, 3, good,
                                     {temp(1, 2501), state(2, Reading::State::NotConnected), temp(3, 2503)}))
                              << false << "未接1个：02" << channel1;
        QTest::newRow("未识") << one(answered(
                                     1, 3, good,
                                     {temp(1, 2501), temp(2, 2502), state(3, Reading::State::NotRecognised)}))
                              << false << "未识1个：03" << channel1;
        {
            ChannelCheck c = answered(1, 3, good, kThreeReadings);
            c.suspicious.insert(1, QStringLiteral("可疑"));
            QTest::newRow("suspect") << one(c) << false << "可疑读数1个：01" << channel1;
        }
        {
            // The plausible range holds its ends.
            CheckRun r = one(answered(1, 3, good, {temp(1, -1000), temp(2, 2502), temp(3, 6000)}));
            // -1000 and 6000 hundredths are exactly -10.00 and 60.00 and still pass; one hundredth
            // further out, -10.01 and 60.01, fails in the next row. The row above took a copy of
            // the run, so changing the readings afterwards does not touch it.
            r.settings.plausibleLow = -10;
            r.settings.plausibleHigh = 60;
            QTest::newRow("at the range's ends") << r << true << QString() << QStringList();
            r.channels[0].readings = {temp(1, -1001), temp(2, 2502), temp(3, 6001)};
            QTest::newRow("beyond both ends")
                << r << false << "超出-10.00～60.00 ℃的读数2个：01、03" << channel1;
        }
        {
            // A reply that came on the second try is as good as one on the first.
            ChannelCheck c = answered(1, 3, good, kThreeReadings);
            // Only the step's state counts for the verdict, not its number of tries.
            c.searchTries = 1;
            c.readBackTries = 2;
            c.readTries = 3;
            QTest::newRow("answered on a retry") << one(c) << true << QString() << QStringList();
        }
        {
            // Channel 2 was never checked. Channel 1 keeps its pass while the module fails, and
            // the reason why the check ended comes before the failing channels.
            CheckRun r = runOf({answered(1, 3, good, kThreeReadings), ChannelCheck{.channel = 2}});
            r.end = CheckRun::End::Stopped;
            QTest::newRow("stopped") << r << true << QString() << QStringList{"检查已停止", "通道2不合格"};
            r.end = CheckRun::End::ModuleGone;
            QTest::newRow("module gone")
                << r << true << QString() << QStringList{"检查设备已断开", "通道2不合格"};
        }
        {
            // With no channel there is none that fails, so this needs a reason of its own;
            // otherwise an empty run would pass.
            CheckRun r = runOf({});
            QTest::newRow("no channels") << r << false << QString() << QStringList{"没有配置通道"};
            r.end = CheckRun::End::NoAddress;
            QTest::newRow("no address")
                << r << false << QString() << QStringList{"检查读取地址无应答", "没有配置通道"};
        }
    }
    void verdicts()
    {
        QFETCH(CheckRun, run);
        QFETCH(bool, channelPassed);
        QFETCH(QString, problem);
        QFETCH(QStringList, reasons);
        const QList<ChannelSummary> rows = summarise(run);
        // The rows without channels give no summaries, and rows[0] may not be read then.
        if (!rows.isEmpty()) {
            QCOMPARE(rows[0].passed(), channelPassed);
            // Only the last problem is compared, which is enough because the rows here that have a
            // problem are each made to have a single one.
            QCOMPARE(rows[0].problems.isEmpty() ? QString() : rows[0].problems.last(), problem);
            QCOMPARE(summaryCells(rows[0]).last(),
                     channelPassed ? QStringLiteral("合格") : QStringLiteral("不合格"));
        }
        const ModuleVerdict v = moduleVerdict(run, rows);
        QCOMPARE(v.reasons, reasons);
        // There is no failure without a reason and no pass with one.
        QCOMPARE(v.passed, reasons.isEmpty());
        // reportJson() gets the run and not the verdict above, so this catches a report that
        // judges differently from the table.
        const QJsonObject o = QJsonDocument::fromJson(reportJson(run)).object();
        QCOMPARE(o["verdict"].toString(),
                 reasons.isEmpty() ? QStringLiteral("pass") : QStringLiteral("fail"));
        QCOMPARE(o["verdictReasons"].toArray(), QJsonArray::fromStringList(reasons));
        // The report states the rules it judged by, with the range it used.
        const QString html = reportHtml(run);
        // reportText() puts ASCII into spans, so the sentence is only found in the HTML after the
        // same treatment. The kx:: is needed because the test slot of the same name hides the
        // function inside this class.
        QVERIFY(html.contains(kx::reportText(QStringLiteral("验收结论：%1").arg(verdictText(v.passed)))));
        // The limits are written with two decimals, so a range of -10 to 60 must read -10.00 and
        // 60.00.
        QVERIFY(html.contains(kx::reportText(QStringLiteral("读数在%1 ℃至%2 ℃之间")
                                                 .arg(run.settings.plausibleLow, 0, 'f', 2)
                                                 .arg(run.settings.plausibleHigh, 0, 'f', 2))));
    }

    // A step's cell says how many frames it took when it took more than one.
    void tries_data()
    {
        // The readings cell holds the count, 3, or the words for no answer; the number of tries is
        // added from the second one on.
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("cell");
        QTest::newRow("first") << 1 << true << "3";
        QTest::newRow("second") << 2 << true << "3（第2次）";
        QTest::newRow("third") << 3 << true << "3（第3次）";
        QTest::newRow("one, none") << 1 << false << "无应答";
        QTest::newRow("three, none") << 3 << false << "无应答（3次）";
    }
    void tries()
    {
        QFETCH(int, tries);
        QFETCH(bool, answered);
        // The fetched bool named answered hides the helper, hence the leading colons.
        ChannelCheck c = ::answered(1, 3, {rom(1), rom(2), rom(3)}, kThreeReadings);
        c.readTries = tries;
        // An unanswered read has no readings either. Leaving them in would describe a run that
        // contradicts itself.
        if (!answered) {
            c.read = StepState::NoAnswer;
            c.readings.clear();
        }
        const ChannelSummary s = summarise(runOf({c}))[0];
        // Index 8 is the cell with the number of readings, counted from 0 in the order used in
        // rows_data().
        QTEST(summaryCells(s)[8], "cell");
        QCOMPARE(
            QJsonDocument::fromJson(reportJson(runOf({c}))).object()["channels"][0]["tries"]["read"].toInt(),
            tries);
    }

    void cableNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names"); // channel 1, 2, ...; "" unnamed
        QTest::addColumn<QString>("again");
        QTest::newRow("empty") << "" << QStringList() << "";
        QTest::newRow("blank") << "  " << QStringList() << "";
        QTest::newRow("in order") << "东1缆, 东2缆" << QStringList{"东1缆", "东2缆"} << "东1缆, 东2缆";
        // The full-width comma and the Chinese enumeration comma separate names just as the ASCII
        // comma does; written back, all become a comma and a space.
        QTest::newRow("full-width and 、")
            << "东1缆，东2缆、西缆" << QStringList{"东1缆", "东2缆", "西缆"} << "东1缆, 东2缆, 西缆";
        // An empty piece keeps its place: C belongs to channel 3, and the text written back must
        // keep the gap or C would move to channel 2 when read again.
        QTest::newRow("a gap") << "A,,C" << QStringList{"A", "", "C"} << "A, , C";
    }
    void cableNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const QMap<int, QString> parsed = kx::cableNames(text);
        QStringList got;
        // QMap keeps its keys sorted, so lastKey() is the highest named channel; it may not be
        // called on an empty map. A channel without a name gives an empty string, which is how the
        // gap shows in the list.
        for (int c = 1; c <= (parsed.isEmpty() ? 0 : parsed.lastKey()); ++c)
            got << parsed.value(c);
        QCOMPARE(got, names);
        QTEST(cableNamesText(parsed), "again");
    }

    // Each line of the compare names its count, also when nothing differs or is missing.
    void comparisonLines_data()
    {
        // The four lists are, in order, the positions that are the same, that differ, that the
        // file lacks and that the module lacks.
        QTest::addColumn<SerialListComparison>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("all the same") << SerialListComparison{{1, 2, 3}, {}, {}, {}}
                                      << QStringLiteral("与文件比较：a.txt，通道2\n相同3个\n不同0个\n"
                                                        "文件中缺少0个\n模块中缺少0个");
        // The position 4 in the third list must appear as missing from the file, not from the
        // module; swapping the last two lists would show here.
        QTest::newRow("some of each") << SerialListComparison{{1}, {2, 3}, {4}, {}}
                                      << QStringLiteral("与文件比较：a.txt，通道2\n相同1个\n不同2个：02、03\n"
                                                        "文件中缺少1个：04\n模块中缺少0个");
        QTest::newRow("nothing same") << SerialListComparison{{}, {}, {}, {7}}
                                      << QStringLiteral("与文件比较：a.txt，通道2\n相同0个\n不同0个\n"
                                                        "文件中缺少0个\n模块中缺少1个：07");
    }
    // The file's name and the channel belong to the comparison and make up the first line of the
    // text.
    void comparisonLines()
    {
        QFETCH(SerialListComparison, result);
        QTEST(comparisonText({QStringLiteral("a.txt"), 2, result}), "text");
    }

    void detailNamesTheSuspects()
    {
        // The problem line only counts and lists the suspects; the reason for each follows on a
        // line of its own.
        ChannelCheck c = answered(2, 3, {rom(1), rom(2), rom(3)}, kThreeReadings);
        c.suspicious.insert(3, QStringLiteral("可疑：10分钟内由25.00跳变到40.00"));
        const QList<ChannelSummary> rows = summarise(runOf({c}));
        QCOMPARE(rows[0].detail(),
                 QStringLiteral("通道2：\n可疑读数1个：03\n位置03 可疑：10分钟内由25.00跳变到40.00"));
        // A channel without problems still gets a line, so that it is not mistaken for one that
        // was left out.
        QCOMPARE(summarise(runOf({answered(4, 3, {rom(1), rom(2), rom(3)}, kThreeReadings)}))[0].detail(),
                 QStringLiteral("通道4：无问题"));
    }

    // The names file's places stand beside the position numbers of the detail and of every
    // problem that lists positions (a duplicate on another channel with that channel's place),
    // the cable beside the channel's number; unnamed positions keep the number alone. The
    // JSON's sameAs keeps the numbers.
    void detailPutsPlacesBesideNumbers_data()
    {
        QTest::addColumn<ChannelCheck>("check");
        QTest::addColumn<QString>("cable");
        QTest::addColumn<QString>("detail");
        ChannelCheck suspect = answered(2, 3, {rom(1), rom(2), rom(3)}, kThreeReadings);
        suspect.suspicious.insert(3, QStringLiteral("可疑：上电值"));
        QTest::newRow("a suspect, named channel")
            << suspect << QStringLiteral("东2缆")
            << QStringLiteral("通道2 东2缆：\n可疑读数1个：03（第3层）\n位置03（第3层） 可疑：上电值");
        // Position 2 has no place in the run, so it stays a bare number in both problems that list
        // it, next to position 1 with its place.
        QTest::newRow("serial faults, one place unnamed")
            << answered(2, 3, {brokenCrc(1), kEmpty, rom(3)},
                        {temp(1, 2501), state(2, Reading::State::NotConnected), temp(3, 2503)})
            << QString()
            << QStringLiteral("通道2：\n校验码错误1个：01（顶层）\n空白1个：02\n未接1个：02");
        // rom(7) is at position 3 here and at position 2 of channel 1, so the line needs the
        // places of two channels: its own and the other one's.
        QTest::newRow("a duplicate across channels")
            << answered(2, 3, {rom(1), rom(2), rom(7)}, kThreeReadings) << QString()
            << QStringLiteral("通道2：\n重复1组：03（第3层）=通道1 02（2.5m）");
    }
    void detailPutsPlacesBesideNumbers()
    {
        QFETCH(ChannelCheck, check);
        QFETCH(QString, cable);
        // Channel 1 holds the serial numbers 5, 7 and 6, which the first two checks do not use, so
        // only the third row has a duplicate.
        CheckRun run = runOf({answered(1, 3, {rom(5), rom(7), rom(6)}, kThreeReadings), check});
        run.places[1] = {{2, QStringLiteral("2.5m")}};
        run.places[2] = {{1, QStringLiteral("顶层")}, {3, QStringLiteral("第3层")}};
        const QList<ChannelSummary> rows = summarise(run);
        QTEST(rows[1].detail(cable), "detail");
        const QJsonObject json = QJsonDocument::fromJson(reportJson(run)).object();
        // Only the row with the duplicate has entries in sameAs. The full-width bracket opens a
        // place name, so its absence shows that only numbers were written.
        for (const QJsonValue serial : json["channels"][1]["serials"].toArray()) {
            for (const QJsonValue same : serial["sameAs"].toArray())
                QVERIFY2(!same.toString().contains(u'（'), qPrintable(same.toString()));
        }
        // The compare lists the positions of its channel with their places.
        QCOMPARE(comparisonText({QStringLiteral("a.txt"), 2, SerialListComparison{{}, {1, 2}, {}, {}}},
                                run.places.value(2)),
                 QStringLiteral("与文件比较：a.txt，通道2\n相同0个\n不同2个：01（顶层）、02\n"
                                "文件中缺少0个\n模块中缺少0个"));
    }

    void json()
    {
        ChannelCheck c = answered(1, 3, {rom(1), brokenCrc(2), kEmpty},
                                  {temp(1, 2501), state(2, Reading::State::NotConnected), temp(3, 8500)});
        c.suspicious.insert(3, QStringLiteral("可疑"));
        ChannelCheck silent;
        silent.channel = 2;
        // A search that answered with 0 sensors is a finding, unlike one without an answer, and
        // the JSON has to keep the 0.
        silent.search = StepState::Answered;
        silent.found = 0;
        silent.readBack = silent.read = StepState::NoAnswer;
        CheckRun run = runOf({c, silent});
        run.operatorName = QStringLiteral("张工");
        run.toolVersion = QStringLiteral("0.1");
        run.end = CheckRun::End::Stopped;
        run.comparison = FileComparison{QStringLiteral("a.txt"), 1, {{1}, {2}, {}, {3}}};
        const QJsonObject o = QJsonDocument::fromJson(reportJson(run)).object();
        // The ip is the endpoint without its port.
        QCOMPARE(o["module"].toObject(),
                 (QJsonObject{{"ip", "127.0.0.1"}, {"endpoint", "127.0.0.1:4001"}, {"address", 5}}));
        QCOMPARE(o["operator"].toString(), QStringLiteral("张工"));
        QCOMPARE(o["result"].toString(), QStringLiteral("stopped"));
        const QJsonObject ch1 = o["channels"][0].toObject();
        // These arrays hold positions counted from 1, and a blank serial number is not among the
        // invalid ones.
        QCOMPARE(ch1["valid"].toArray(), QJsonArray({1}));
        QCOMPARE(ch1["invalid"].toArray(), QJsonArray({2}));
        QCOMPARE(ch1["empty"].toArray(), QJsonArray({3}));
        QCOMPARE(ch1["suspect"].toArray(), QJsonArray({3}));
        // Position 2 has no temperature and the 85.00 at position 3 is suspect, so a single value
        // is left and is both the lowest and the highest.
        QCOMPARE(ch1["minimum"].toDouble(), 25.01);
        QCOMPARE(ch1["maximum"].toDouble(), 25.01);
        const QJsonObject second = ch1["serials"][1].toObject();
        QCOMPARE(second["position"].toInt(), 2);
        // The last byte is left out of the comparison because it is the computed check byte with
        // one bit flipped. The length still covers it: eight bytes of two digits and seven spaces
        // make 23.
        QVERIFY(second["serial"].toString().startsWith(QLatin1String("28 02 4B 3A 51 00 00 ")));
        QCOMPARE(second["serial"].toString().size(), 23);
        QCOMPARE(second["verdict"].toString(), QStringLiteral("invalid"));
        QCOMPARE(second["faults"].toArray(), QJsonArray{"crc"});
        // A blank entry has a verdict but no faults, although its family code is not the expected
        // one.
        QCOMPARE(ch1["serials"][2]["verdict"].toString(), QStringLiteral("empty"));
        QCOMPARE(ch1["serials"][2]["faults"].toArray(), QJsonArray());
        // Comparing whole objects also shows that a reading without a temperature has no celsius
        // field, not even one of 0.
        QCOMPARE(ch1["readings"][1].toObject(), (QJsonObject{{"position", 2}, {"state", "notConnected"}}));
        QCOMPARE(
            ch1["readings"][2].toObject(),
            (QJsonObject{{"position", 3}, {"state", "temperature"}, {"celsius", 85.0}, {"suspect", "可疑"}}));
        const QJsonObject ch2 = o["channels"][1].toObject();
        QCOMPARE(ch2["found"].toInt(), 0);
        QCOMPARE(ch2["readBack"].toString(), QStringLiteral("noAnswer"));
        // isNull() is false for a key that is absent, so this demands that the minimum is written
        // as null.
        QVERIFY(ch2["minimum"].isNull());
        QCOMPARE(ch2["serials"].toArray(), QJsonArray());
        QCOMPARE(o["comparison"]["missingInModule"].toArray(), QJsonArray({3}));
        QCOMPARE(o["comparison"]["different"].toArray(), QJsonArray({2}));

        // Without an address the key must still be there, with null as its value.
        run.address.reset();
        const QJsonObject again = QJsonDocument::fromJson(reportJson(run)).object();
        QVERIFY(again["module"]["address"].isNull());
    }

    // Digits in the Latin face and Chinese in the CJK face stand on one baseline in every row of
    // every table, though the Latin face is the shorter.
    void cellsShareABaseline()
    {
        CheckRun run = runOf({answered(1, 3, {rom(1), brokenCrc(2), rom(3)}, kThreeReadings)});
        run.signOff.cables.insert(1, QStringLiteral("东1缆"));
        // The buffer only gives the PDF writer somewhere to go. The writer is needed as the device
        // the document is laid out for; its output is not looked at.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter writer(&sink);
        writer.setResolution(300);
        QTextDocument doc;
        setReportDocument(doc, run, &writer);
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        // The block's position is in document coordinates and the line's is relative to the block,
        // so both are added, then the ascent to get from the line's top to the baseline. Only the
        // first line of a cell is measured.
        auto baseline = [&](const QTextBlock &b) {
            const QTextLine line = b.layout()->lineAt(0);
            return layout->blockBoundingRect(b).top() + line.y() + line.ascent();
        };
        int rowsCompared = 0;
        for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
            // Every frame directly under the root must be a table; a frame of another kind fails
            // the test here rather than being skipped.
            auto *table = qobject_cast<QTextTable *>(frame);
            QVERIFY(table);
            for (int r = 0; r < table->rows(); ++r) {
                const qreal first = baseline(table->cellAt(r, 0).firstCursorPosition().block());
                for (int c = 1; c < table->columns(); ++c) {
                    const QTextBlock b = table->cellAt(r, c).firstCursorPosition().block();
                    // An empty cell has no characters whose height could be compared.
                    if (b.text().isEmpty())
                        continue;
                    // The tolerance of half a unit allows for rounding in the layout.
                    QVERIFY2(std::abs(baseline(b) - first) < 0.5,
                             qPrintable(
                                 QStringLiteral("row %1 “%2” | “%3”: %4 vs %5")
                                     .arg(r)
                                     .arg(table->cellAt(r, 0).firstCursorPosition().block().text(), b.text())
                                     .arg(baseline(b))
                                     .arg(first)));
                }
                ++rowsCompared;
            }
        }
        // Without this the test would also pass on a document in which no rows were found.
        QVERIFY(rowsCompared > 10);
    }

    // A table that runs over a page break has its header again at the top of the next page.
    void headerOnEveryPage()
    {
        // 160 sensors make the table of serial numbers long enough for several pages, and their
        // numbers still fit the one byte that rom() varies, so none is a duplicate.
        QList<SerialEntry> serials;
        QList<Reading> readings;
        for (int p = 1; p <= 160; ++p) {
            serials << rom(p);
            readings << temp(p, 2000 + p);
        }
        CheckRun run = runOf({answered(1, 160, serials, readings)}, 160);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY(writeReportPdf(pdf, run));
        QProcess p;
        // pdftotext has to be installed and on the path; if it cannot be started,
        // waitForFinished() returns false and the test fails.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        // Text taken from a PDF can hold compatibility forms of Chinese characters, which look the
        // same but do not match. Normalising turns them into the ordinary ones, and the form feeds
        // then separate the pages.
        const QStringList pages = QString::fromUtf8(p.readAllStandardOutput())
                                      .normalized(QString::NormalizationForm_KC)
                                      .split(u'\f');
        QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
        const QRegularExpression header(QStringLiteral("位置\\s+序列号\\s+校验\\s+读数\\s+备注"));
        int withTable = 0;
        // The first page is left out because it begins with the head of the report and not with a
        // table carried over.
        for (qsizetype i = 1; i < pages.size(); ++i) {
            // Each serial number begins with the family code, written as 28, so its text marks a
            // page that holds rows of the table.
            if (!pages[i].contains(QStringLiteral("28 ")))
                continue; // the last, empty piece after the final form feed
            ++withTable;
            // The header is the first line of the page's text.
            const QString top = pages[i].trimmed().section(u'\n', 0, 0);
            QVERIFY2(header.match(top).hasMatch(),
                     qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(top)));
        }
        // Makes sure that the loop really saw continued pages, at least three of them, and did not
        // skip them all.
        QVERIFY(withTable >= 3);
    }

    // Every run of ASCII goes into the Latin face, so that the digits of hex serials survive in the
    // PDF's text; what is rich-text syntax is escaped.
    void reportText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        const QString span = QStringLiteral("<span style=\"font-family:'DejaVu Sans Mono'\">%1</span>");
        QTest::newRow("chinese only") << "通道"
                                      << "通道";
        // Spaces between ASCII characters stay inside the run, so a serial number is one span and
        // not one per byte.
        QTest::newRow("mixed") << "通道1 28 FF"
                               << "通道" + span.arg("1 28 FF");
        // The space before the Chinese belongs to the ASCII run and is inside its span.
        QTest::newRow("ascii first") << "kx90n 版本" << span.arg("kx90n ") + "版本";
        QTest::newRow("markup escaped") << "<b>&" << span.arg("&lt;b&gt;&amp;");
        // A line end is ASCII too, but it closes the span and becomes a break outside it.
        QTest::newRow("line ends") << "a\n通道" << span.arg("a") + "<br/>通道";
    }
    void reportText()
    {
        QFETCH(QString, text);
        // Within the class the plain name would mean this test slot, so the function is called
        // with its namespace.
        QTEST(kx::reportText(text), "html");
    }
};

// The layout and PDF tests need fonts, so a full application object is made here, unlike in tests
// that only handle text.
QTEST_MAIN(tst_CheckResult)
#include "tst_checkresult.moc"
