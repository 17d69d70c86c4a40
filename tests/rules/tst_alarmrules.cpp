// alarms.ini: the file as the operator writes it, with bad lines reported by number and the rest
// taken.

#include "rules/alarmrules.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

// Feeds alarms.ini texts to AlarmRules and checks both the problems reported and the limits that
// limitsFor gives for a module name, a module key and a channel. The tests with a _data partner
// run once per row, fetching the columns by name. Others go through real files in a temporary
// directory, or through random texts checked only against allowed ranges. The declaration here
// lets AlarmLimits be a column type; it stands outside any namespace and before its first use in a
// column.
Q_DECLARE_METATYPE(kx::AlarmLimits)

namespace {

const ModuleId kSilo3{0xC0A80114, 1}; // 192.168.1.20-1
// No section in these tests names this module, so looking it up without a name shows what
// [default] alone gives.
const ModuleId kOther{0xC0A80115, 2};

// The [default] values repeat the built-in limits, which example() relies on. The two later
// sections each change only high, from 35 to 30 for the module and to 28 for its channel 2.
const char kExample[] = "[default]\n"
                        "high=35\n"
                        "highHigh=45\n"
                        "rise24h=3\n"
                        "deadband=0.5\n"
                        "delayReadings=2\n"
                        "sensorLost=on\n"
                        "unrecognised=on\n"
                        "commLossMinutes=10\n"
                        "\n"
                        "[module 3号仓]\n"
                        "high=30\n"
                        "\n"
                        "[module 3号仓 channel 2]\n"
                        "high=28\n";

} // namespace

class tst_AlarmRules : public QObject {
    Q_OBJECT
private slots:
    void example()
    {
        QList<FileProblem> problems;
        const AlarmRules r = AlarmRules::parse(QString::fromUtf8(kExample), &problems);
        QCOMPARE(problems, QList<FileProblem>{});
        const AlarmLimits d = r.limitsFor(QString(), kOther, 1);
        // Holds only while the example's [default] section and the built-in limits agree, so a
        // changed default must be changed in kExample too.
        QCOMPARE(d, AlarmLimits{});
        QCOMPARE(r.limitsFor(QStringLiteral("3号仓"), kSilo3, 1).high, 30.0);
        QCOMPARE(r.limitsFor(QStringLiteral("3号仓"), kSilo3, 2).high, 28.0);
        // Only what a section gives is overridden.
        QCOMPARE(r.limitsFor(QStringLiteral("3号仓"), kSilo3, 2).highHigh, 45.0);
        // Channel 2 of another name: the section for channel 2 of 3号仓 must not reach it, so high
        // stays at 35.
        QCOMPARE(r.limitsFor(QStringLiteral("4号仓"), kOther, 2).high, 35.0);
        // The file a first start writes is read back as the built-in limits.
        problems.clear();
        QCOMPARE(AlarmRules::parse(AlarmRules::defaultText(), &problems).limitsFor(QString(), kOther, 1),
                 AlarmLimits{});
        QVERIFY(problems.isEmpty());
    }

    // Each bad line is reported with its number; the good lines around it are taken.
    void badLines_data()
    {
        // Each row streams its values in the order of these columns. Where a row expects 35 or 2,
        // no line of its text was taken for that key and the built-in value stands.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<double>("high"); // of channel 1 of an unnamed module, taken despite the faults
        QTest::addColumn<int>("delay");

        QTest::newRow("unknown key") << "[default]\nhgh=30\nhigh=31\n" << QList<int>{2} << 31.0 << 2;
        QTest::newRow("not a number") << "[default]\nhigh=三十\ndelayReadings=3\n"
                                      << QList<int>{2} << 35.0 << 3;
        // The whole value is refused; it is not cut at the comma and read as 30.
        QTest::newRow("decimal comma") << "[default]\nhigh=30,5\n" << QList<int>{2} << 35.0 << 2;
        // Two faults in one section give two problems, in file order: 0 is below the least delay
        // of 1, and 1.5 is not a whole number.
        QTest::newRow("delay zero, delay fraction")
            << "[default]\ndelayReadings=0\ndelayReadings=1.5\nhigh=33\n"
            << QList<int>{2, 3} << 33.0 << 2;
        QTest::newRow("negative deadband") << "[default]\ndeadband=-1\nhigh=32\n"
                                           << QList<int>{2} << 32.0 << 2;
        // Zero is no way to switch the rise alarm off; the word off does that, as values_data
        // shows.
        QTest::newRow("rise of zero") << "[default]\nrise24h=0\n" << QList<int>{2} << 35.0 << 2;
        QTest::newRow("on/off mistyped") << "[default]\nsensorLost=maybe\n" << QList<int>{2} << 35.0 << 2;
        QTest::newRow("line without =") << "[default]\nhigh 30\nhigh=29\n" << QList<int>{2} << 29.0 << 2;
        // A key above the first header does not fall into [default]: high stays at 35 rather than
        // becoming 20.
        QTest::newRow("key before any section") << "high=20\n[default]\ndelayReadings=4\n"
                                                << QList<int>{1} << 35.0 << 4;
        QTest::newRow("unknown section, reported once, its lines not taken")
            << "[defaults]\nhigh=20\nhigh=21\n[default]\nhigh=22\n"
            << QList<int>{1} << 22.0 << 2;
        // The unclosed header is not taken as [default] by guesswork, so high=20 is dropped
        // without a report of its own and the later section still sets the delay to 5.
        QTest::newRow("broken header skips its section") << "[default\nhigh=20\n[default]\ndelayReadings=5\n"
                                                         << QList<int>{1} << 35.0 << 5;
        QTest::newRow("bad channel number") << "[module 3号仓 channel x]\nhigh=20\n[default]\nhigh=34\n"
                                            << QList<int>{1} << 34.0 << 2;
        // Loss of communication is set for a module as a whole, so the key is refused in a channel
        // section although it is a known key.
        QTest::newRow("commLossMinutes in a channel section")
            << "[module 3号仓 channel 1]\ncommLossMinutes=5\n"
            << QList<int>{2} << 35.0 << 2;
        QTest::newRow("a key given twice: reported, the later taken") << "[default]\nhigh=30\nhigh=31\n"
                                                                      << QList<int>{3} << 31.0 << 2;
        // The literal is converted from UTF-8, so its first three bytes become one U+FEFF
        // character ahead of the comment. Blanks inside the brackets and around the equals sign
        // must go as well, or neither the section nor the key would match.
        QTest::newRow("blanks, comments, CR LF and a BOM are fine")
            << "\xEF\xBB\xBF# rules\r\n; also a comment\r\n  [ default ]  \r\n  high = 33.5 \r\n\r\n"
            << QList<int>{} << 33.5 << 2;
    }
    void badLines()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, lines);
        QFETCH(double, high);
        QFETCH(int, delay);
        QList<FileProblem> problems;
        const AlarmRules r = AlarmRules::parse(text, &problems);
        QList<int> got;
        // Comparing the collected list checks the order and the number of problems as well as
        // their lines, so one line reported twice fails the row.
        for (const FileProblem &p : problems) {
            got << p.line;
            QVERIFY(!p.text.isEmpty());
        }
        QCOMPARE(got, lines);
        const AlarmLimits l = r.limitsFor(QString(), kOther, 1);
        QCOMPARE(l.high, high);
        QCOMPARE(l.delayReadings, delay);
    }

    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channel");
        QTest::addColumn<AlarmLimits>("expected");
        // Expected values start from the built-in limits and change only what the text sets, so
        // comparing whole structs also catches a key that disturbs another field.
        AlarmLimits off;
        off.high.reset();
        off.rise24h.reset();
        off.commLossMinutes.reset();
        off.sensorLost = false;
        // Covers the ways to switch something off: off in either case, 0 for commLossMinutes, and
        // no for an on/off key. A limit that is off is an empty optional, not a zero.
        QTest::newRow("off everywhere")
            << "[default]\nhigh=off\nrise24h=OFF\ncommLossMinutes=0\nsensorLost=no\n"
            << QString() << 1 << off;
        AlarmLimits byKey;
        byKey.high = -5;
        byKey.commLossMinutes = 3;
        // The name is empty, so only the address and number in the header can match kSilo3.
        QTest::newRow("by IP-ADDRESS, a negative limit")
            << "[module 192.168.1.20-1]\nhigh=-5\ncommLossMinutes=3\n"
            << QString() << 1 << byKey;
        AlarmLimits nameOverKey;
        nameOverKey.high = 30;
        nameOverKey.deadband = 1;
        // Both sections match the module. high is 30 from the name's section although the key's
        // comes later in the file, so file order does not decide; deadband is 1 because only the
        // key's section gives it.
        QTest::newRow("the name's section over the key's")
            << "[module 3号仓]\nhigh=30\n[module 192.168.1.20-1]\nhigh=33\ndeadband=1\n"
            << "3号仓" << 1 << nameOverKey;
        AlarmLimits channelOverModule;
        channelOverModule.high = 33;
        channelOverModule.highHigh = 40;
        // A channel section beats a module section whichever way each names the module: high is
        // 33, not 30. highHigh still comes down from the module section as 40.
        QTest::newRow("the key's channel over the name's module")
            << "[module 3号仓]\nhigh=30\nhighHigh=40\n[module 192.168.1.20-1 channel 4]\nhigh=33\n"
            << "3号仓" << 4 << channelOverModule;
        QTest::newRow("another channel keeps the module's") << "[module 3号仓 channel 4]\nhigh=33\n"
                                                            << "3号仓" << 5 << AlarmLimits{};
        AlarmLimits spaced;
        spaced.unrecognised = false;
        // The blank inside the name must not end it: the name is everything between the word
        // module and the word channel.
        QTest::newRow("a name with a blank") << "[module 3号 仓 channel 2]\nunrecognised=off\n"
                                             << "3号 仓" << 2 << spaced;
    }
    void values()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(int, channel);
        QFETCH(AlarmLimits, expected);
        QList<FileProblem> problems;
        const AlarmRules r = AlarmRules::parse(text, &problems);
        // Checked before the limits, so that a refused line fails with its own problem text rather
        // than with a mismatch of structs.
        QVERIFY2(problems.isEmpty(), qPrintable(fileProblemsText(QStringLiteral("alarms.ini"), problems)));
        QCOMPARE(r.limitsFor(name, kSilo3, channel), expected);
    }

    void files()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kAlarmsFile);
        QString error;
        // A file that does not exist is no failure: load gives the built-in limits. It also
        // accepts a null problem list.
        auto missing = AlarmRules::load(path, nullptr, &error);
        QVERIFY(missing);
        QCOMPARE(missing->limitsFor(QString(), kOther, 1), AlarmLimits{});

        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[default]\nhigh=31\nbogus=1\n");
        // Closing writes out what QFile still buffers; without it load could find an empty file.
        f.close();
        QList<FileProblem> problems;
        const auto read = AlarmRules::load(path, &problems, &error);
        // A bad line does not make load fail. The result holds high=31 and the unknown key is only
        // listed in problems.
        QVERIFY(read);
        QCOMPARE(read->limitsFor(QString(), kOther, 1).high, 31.0);
        QCOMPARE(problems.size(), 1);
        // The message lists the known keys in order, so adding or renaming a key changes this text
        // too.
        QCOMPARE(fileProblemsText(kAlarmsFile, problems),
                 QStringLiteral("alarms.ini 第3行：未知的键“bogus”（可用：high、highHigh、rise24h、deadband、"
                                "delayReadings、sensorLost、unrecognised、commLossMinutes）"));

        // A link in the settings directory is not followed unless asked.
        const QString link = dir.filePath(QStringLiteral("link.ini"));
        QVERIFY(QFile::link(path, link));
        // Refusal is an empty result with the link's own path in the error, unlike the missing
        // file above. Passing true as the fourth argument lets the same link be read.
        QVERIFY(!AlarmRules::load(link, nullptr, &error));
        QVERIFY(error.contains(link));
        QVERIFY(AlarmRules::load(link, nullptr, &error, true));
    }

    // Made-up files from the file's own pieces: every problem names a line of the file, and the
    // limits read are always within what the keys allow.
    void madeUpFiles()
    {
        // Good lines are mixed with out-of-range numbers, nan and inf, a hexadecimal number, an
        // oversized channel and bare pieces of syntax.
        const QStringList pieces{"[default]",
                                 "[module 3号仓]",
                                 "[module 3号仓 channel 2]",
                                 "[module  channel ]",
                                 "[module 192.168.1.20-1 channel 300]",
                                 "[",
                                 "]",
                                 "high=30",
                                 "high=-300",
                                 "highHigh=1e308",
                                 "rise24h=nan",
                                 "deadband=inf",
                                 "delayReadings=99999",
                                 "delayReadings=0x10",
                                 "commLossMinutes=-1",
                                 "sensorLost=",
                                 "=",
                                 "#",
                                 " ",
                                 "\r"};
        // The fixed seed gives the same texts on every run, so a failing round can be repeated.
        QRandomGenerator random(11);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // Gives 0 to 29 pieces, so empty texts occur too.
            const int n = int(random.bounded(30));
            for (int i = 0; i < n; ++i) {
                text += pieces[random.bounded(int(pieces.size()))];
                // Only about one piece in three ends its line. The others run together, giving
                // lines such as [default]high=30 that no list of whole lines would hold.
                if (random.bounded(3) == 0)
                    text += u'\n';
            }
            QList<FileProblem> problems;
            const AlarmRules r = AlarmRules::parse(text, &problems);
            // The upper bound comes from iniTextLines, so it follows that function's idea of a
            // line and not a count of newlines.
            const int lines = int(iniTextLines(text).size());
            for (const FileProblem &p : problems)
                QVERIFY2(p.line >= 1 && p.line <= lines, qPrintable(text));
            // Channel 2 can have a section of its own among the pieces and channel 1 cannot, so
            // both depths of lookup are covered.
            for (int channel : {1, 2}) {
                const AlarmLimits l = r.limitsFor(QStringLiteral("3号仓"), kSilo3, channel);
                // An empty optional means off and passes. A nan fails these comparisons, so the
                // range checks keep it out as well; highHigh is tested only for being finite.
                QVERIFY(!l.high || (*l.high >= -100 && *l.high <= 1000));
                QVERIFY(!l.highHigh || std::isfinite(*l.highHigh));
                QVERIFY(!l.rise24h || *l.rise24h > 0);
                QVERIFY(l.deadband >= 0 && l.deadband <= 100);
                QVERIFY(l.delayReadings >= 1 && l.delayReadings <= 1000);
                QVERIFY(!l.commLossMinutes || *l.commLossMinutes >= 1);
            }
        }
    }

    void texts()
    {
        // These labels are compared character for character, so a change of wording has to be made
        // here too.
        QCOMPARE(alarmKindText(AlarmKind::High), QStringLiteral("高温"));
        QCOMPARE(alarmKindText(AlarmKind::HighHigh), QStringLiteral("超高温"));
        QCOMPARE(alarmKindText(AlarmKind::Rise24h), QStringLiteral("温升过快"));
        QCOMPARE(alarmKindText(AlarmKind::SensorLost), QStringLiteral("传感器丢失"));
        QCOMPARE(alarmKindText(AlarmKind::Unrecognised), QStringLiteral("未识别"));
        QCOMPARE(alarmKindText(AlarmKind::CommLoss), QStringLiteral("通信中断"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file included after it
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_AlarmRules)
#include "tst_alarmrules.moc"
