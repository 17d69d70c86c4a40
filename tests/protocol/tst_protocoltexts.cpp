// The protocol layer's texts under a translator: what the operator reads follows the interface
// language, what goes into data stays as it is, and no check depends on the language.

#include "protocol/errortext.h"
#include "protocol/onewire.h"
#include "protocol/readings.h"
#include "protocol/settingsformat.h"
#include "protocol/temperature.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <cerrno>
#include <cstring>

using namespace kx;

namespace {

// A translator holding a few English texts, as the English catalogue does.
class EnglishTexts : public QTranslator {
public:
    // Each entry is stored under its context and Chinese source joined by "|". The source must
    // match the looked-up text character for character, or the lookup misses and the Chinese shows
    // through.
    EnglishTexts()
    {
        add("kx::Reading", "未接", "No sensor");
        add("kx::Reading", "未识", "Unknown sensor");
        add("kx::FailureText", "没有写入权限", "No write permission");
        add("kx::FailureText", "磁盘空间不足", "Disk full");
        add("kx::FailureText", "操作失败", "Operation failed");
        add("kx::FailureText", "操作失败（%1）", "Operation failed (%1)");
        add("kx::FailureText", "%1（%2）", "%1 (%2)");
        add("kx::FailureText", "文件是符号链接，不读取也不写入",
            "The file is a symbolic link: not read or written");
        add("kx::FailureText", "文件超过%1，未读取", "File larger than %1: not read");
        add("kx::SerialCheck", "、", ", ");
        add("kx::SerialCheck", "（%1）", " (%1)");
        add("kx::SerialCheck", "校验：%1个序列号，校验码错误%2个%3，族码错误%4个%5，重复%6组%7",
            "Check: %1 serials, bad CRC %2%3, bad family code %4%5, duplicates %6%7");
        add("kx::SerialCheck", "，空白%1个%2", ", blank %1%2");
    }
    // A QTranslator counts as empty until it has loaded a catalogue file, so one that answers from
    // its own table has to say otherwise.
    bool isEmpty() const override { return false; }
    // A source that is not in the table gives a null string; Qt then asks the next translator and
    // at last falls back to the source text itself. The disambiguation and the plural count are
    // ignored.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return m_texts.value(QString::fromUtf8(context) + u'|' + QString::fromUtf8(source));
    }

private:
    void add(const char *context, const char *source, const char *english)
    {
        m_texts.insert(QString::fromUtf8(context) + u'|' + QString::fromUtf8(source),
                       QString::fromUtf8(english));
    }
    QHash<QString, QString> m_texts;
};

bool holdsCjk(const QString &text)
{
    // The ranges take in CJK and full-width punctuation besides the ideographs, so a leftover "、"
    // or "（" is found as surely as a leftover word.
    static const QRegularExpression cjk(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(cjk);
}

} // namespace

class tst_ProtocolTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::installTranslator(&m_english); }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&m_english); }

    void stateWordsKeepTheirDataForm()
    {
        QCOMPARE(stateText(Reading::State::NotConnected), QStringLiteral("未接"));
        QCOMPARE(stateText(Reading::State::NotRecognised), QStringLiteral("未识"));
        QCOMPARE(stateDisplayText(Reading::State::NotConnected), QStringLiteral("No sensor"));
        QCOMPARE(stateDisplayText(Reading::State::NotRecognised), QStringLiteral("Unknown sensor"));
        QCOMPARE(temperatureText(notConnectedWord), QStringLiteral("No sensor"));
        // 0xB492 is the word for a sensor not recognised, and 0x0929 is 2345 hundredths, shown as
        // 23.45. The last two bytes hold the place of the CRC.
        QCOMPARE(DoData(QByteArray::fromHex("0103 04 B492 0929 0000"), 2),
                 (QStringList{QStringLiteral("Unknown sensor"), QStringLiteral("23.45")}));
        QCOMPARE(stateDisplayText(Reading::State::Temperature), QString());
    }

    // A text the tool made is passed on as it is, whichever language it was made in; a system
    // text is wrapped once.
    void failureTextsAreWrappedOnce_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("told");
        // The system's wording is asked for at run time because strerror() depends on platform and
        // locale.
        const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
        const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
        QTest::newRow("known") << denied << QStringLiteral("No write permission (%1)").arg(denied);
        QTest::newRow("behind words of the toolkit")
            << QStringLiteral("Cannot open x: ") + full
            << QStringLiteral("Disk full (Cannot open x: %1)").arg(full);
        QTest::newRow("unknown") << QStringLiteral("Unknown error")
                                 << QStringLiteral("Operation failed (Unknown error)");
        // With no system text to quote, the form without brackets is used, not "Operation failed
        // ()".
        QTest::newRow("empty") << QString() << QStringLiteral("Operation failed");
        QTest::newRow("own, English")
            << linkRefusedText() << QStringLiteral("The file is a symbolic link: not read or written");
        QTest::newRow("own with a size")
            << tooLargeText(QStringLiteral("1 MiB")) << QStringLiteral("File larger than 1 MiB: not read");
        QTest::newRow("made before the translator")
            << QStringLiteral("磁盘空间不足（x）") << QStringLiteral("磁盘空间不足（x）");
    }
    void failureTextsAreWrappedOnce()
    {
        QFETCH(QString, given);
        QFETCH(QString, told);
        QCOMPARE(failureText(given), told);
        // Wrapping the result again must change nothing, as an error can pass through
        // failureText() in more than one layer.
        QCOMPARE(failureText(failureText(given)), told);
    }

    // A link refused on reading reaches the operator once, through every layer that words it.
    void refusedLinkIsToldOnce()
    {
        QTemporaryDir dir;
        // Nothing exists under the target name, so the refusal can only come from the link itself,
        // not from the contents of a file behind it.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                            dir.filePath(QStringLiteral("ModSet.set"))));
        const SettingsFileRead read = readSettingsFile(dir.filePath(QStringLiteral("ModSet.set")));
        QCOMPARE(failureText(read.error), QStringLiteral("The file is a symbolic link: not read or written"));
        QString error;
        QVERIFY(!writeSettingsBytes(dir.filePath(QStringLiteral("ModSet.set")), "1,1,40,1\r\n", &error));
        QCOMPARE(failureText(error), linkRefusedText());
    }

    void serialCheckLineInEnglish()
    {
        SerialListCheck check;
        check.count = 20;
        check.badCrc = {3, 17};
        check.duplicates = {{5, 9}, {6, 11, 12}};
        check.empty = {2};
        const QString line = serialCheckLine(check);
        // Positions are padded to two digits, the members of a duplicate group are joined by "=",
        // and the duplicate count is of groups: 2 here, though five positions are involved. A
        // count of zero gets no brackets.
        QCOMPARE(line,
                 QStringLiteral("Check: 20 serials, bad CRC 2 (03, 17), bad family code 0, duplicates 2 "
                                "(05=09, 06=11=12), blank 1 (02)"));
        QVERIFY(!holdsCjk(line));
        // The translator is put back before the Chinese line is compared, since a failing QCOMPARE
        // leaves the function at once.
        QCoreApplication::removeTranslator(&m_english);
        const QString chinese = serialCheckLine(check);
        QCoreApplication::installTranslator(&m_english);
        QCOMPARE(chinese, QStringLiteral("校验：20个序列号，校验码错误2个（03、17），族码错误0个，"
                                         "重复2组（05=09、06=11=12），空白1个（02）"));
    }

private:
    // The application does not take ownership of an installed translator, so it is a member and
    // outlives the span from initTestCase() to cleanupTestCase().
    EnglishTexts m_english;
};

// installTranslator() needs an application object, which this main creates without requiring a
// display.
QTEST_GUILESS_MAIN(tst_ProtocolTexts)
#include "tst_protocoltexts.moc"
