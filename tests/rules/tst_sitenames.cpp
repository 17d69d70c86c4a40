// The names file: modules, channels and positions named by hand or from the tool.

#include "rules/sitenames.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

namespace {

const char kSite[] = "# 一号库区\n"
                     "[default]\n"
                     "position 1=顶层\n"
                     "\n"
                     "[module 192.168.1.20-1]\n"
                     "name=3号仓\n"
                     "channel 1=东1缆\n"
                     "channel 2=东2缆\n"
                     "channel 2 position 5=2.5m\n"
                     "position 5=第5层\n"
                     "\n"
                     "[module 192.168.1.20]\n"
                     "name=1号库\n"
                     "channel 3=西缆\n"
                     "\n"
                     "[module address 7]\n"
                     "name=7号仓\n"
                     "position 2=第2层\n";

ModuleId module(const char *key)
{
    return *ModuleId::fromKey(QString::fromLatin1(key));
}

} // namespace

class tst_SiteNames : public QObject {
    Q_OBJECT
private slots:
    // The most specific section that says something: IP and address, IP, address, [default].
    void lookups_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("moduleLabel");
        QTest::addColumn<QString>("channelLabel");
        QTest::addColumn<QString>("positionLabel");
        QTest::newRow("its own section") << "192.168.1.20-1" << 1 << 5 << "3号仓"
                                         << "1 东1缆"
                                         << "5 第5层";
        QTest::newRow("a channel's own position label first") << "192.168.1.20-1" << 2 << 5 << "3号仓"
                                                              << "2 东2缆"
                                                              << "5 2.5m";
        QTest::newRow("channel from the IP's section, position from [default]")
            << "192.168.1.20-1" << 3 << 1 << "3号仓"
            << "3 西缆"
            << "1 顶层";
        QTest::newRow("another address at that IP") << "192.168.1.20-2" << 3 << 5 << "1号库"
                                                    << "3 西缆"
                                                    << "5";
        QTest::newRow("IP before address") << "192.168.1.20-7" << 4 << 2 << "1号库"
                                           << "4"
                                           << "2 第2层";
        QTest::newRow("address at another IP") << "10.0.0.9-7" << 1 << 2 << "7号仓"
                                               << "1"
                                               << "2 第2层";
        QTest::newRow("nothing names it: the numbers") << "10.0.0.9-8" << 9 << 160 << "10.0.0.9-8"
                                                       << "9"
                                                       << "160";
    }
    void lookups()
    {
        QFETCH(QString, key);
        QFETCH(int, channel);
        QFETCH(int, position);
        QFETCH(QString, moduleLabel);
        QFETCH(QString, channelLabel);
        QFETCH(QString, positionLabel);
        QList<FileProblem> problems;
        const SiteNames n = SiteNames::parse(QString::fromUtf8(kSite), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(fileProblemsText(kNamesFile, problems)));
        const ModuleId m = *ModuleId::fromKey(key);
        QCOMPARE(n.moduleLabel(m), moduleLabel);
        QCOMPARE(n.channelLabel(m, channel), channelLabel);
        QCOMPARE(n.positionLabel(m, channel, position), positionLabel);
    }

    // Each line that cannot be taken is named by its number; the others are read.
    void badLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QString>("name"); // of 192.168.1.20-1 afterwards
        QTest::newRow("unknown key") << "[module 192.168.1.20-1]\nnmae=3号仓\nname=4号仓\n"
                                     << QList<int>{2} << "4号仓";
        QTest::newRow("channel out of range")
            << "[module 192.168.1.20-1]\nchannel 11=x\nchannel 0=y\nchannel 01=z\nname=A\n"
            << QList<int>{2, 3, 4} << "A";
        QTest::newRow("position out of range") << "[module 192.168.1.20-1]\nposition 161=x\nname=A\n"
                                               << QList<int>{2} << "A";
        QTest::newRow("empty name") << "[module 192.168.1.20-1]\nname=\n" << QList<int>{2} << "";
        QTest::newRow("no =") << "[module 192.168.1.20-1]\n3号仓\nname=B\n" << QList<int>{2} << "B";
        QTest::newRow("bad module, its section skipped")
            << "[module 192.168.1.256-1]\nname=X\n[module 192.168.1.20-1]\nname=C\n"
            << QList<int>{1} << "C";
        QTest::newRow("address out of range") << "[module 192.168.1.20-256]\nname=X\n" << QList<int>{1} << "";
        QTest::newRow("name in [default]") << "[default]\nname=X\n" << QList<int>{2} << "";
        QTest::newRow("before any section") << "name=X\n[module 192.168.1.20-1]\nname=D\n"
                                            << QList<int>{1} << "D";
        QTest::newRow("given twice: the later taken")
            << "[module 192.168.1.20-1]\nname=E\n\n[module 192.168.1.20-1]\nname=F\n"
            << QList<int>{5} << "F";
        QTest::newRow("two modules, one name: reported, both kept")
            << "[module 192.168.1.20-1]\nname=G\n[module 192.168.1.21-1]\nname=G\n"
            << QList<int>{4} << "G";
        QTest::newRow("a control character") << "[module 192.168.1.20-1]\nname=a\x01"
                                                "b\n"
                                             << QList<int>{2} << "";
        QTest::newRow("3#仓 is a name, not a comment") << "[module 192.168.1.20-1]\nname=3#仓\n"
                                                       << QList<int>{} << "3#仓";
        QTest::newRow("CR LF, BOM, blanks")
            << "\xEF\xBB\xBF[ module  192.168.1.20-1 ]\r\n  name =  3号仓 \r\n"
            << QList<int>{} << "3号仓";
    }
    void badLines()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, lines);
        QFETCH(QString, name);
        QList<FileProblem> problems;
        const SiteNames n = SiteNames::parse(text, &problems);
        QList<int> got;
        for (const FileProblem &p : problems)
            got << p.line;
        QCOMPARE(got, lines);
        QCOMPARE(n.moduleName(module("192.168.1.20-1")), name);
    }

    // An edit from the tool changes its own line and leaves the operator's comments and order.
    void editKeepsTheFile()
    {
        SiteNames n = SiteNames::parse(QString::fromUtf8(kSite));
        const auto silo3 = ModuleSelector::of(module("192.168.1.20-1"));
        n.setModuleName(silo3, QStringLiteral("三号仓"));
        n.setChannelName(silo3, 4, QStringLiteral("北缆"));
        n.setChannelName(silo3, 2, QString()); // removed
        n.setPositionName(*ModuleSelector::fromSection(QStringLiteral("module 10.0.0.9")), 0, 3,
                          QStringLiteral("第3层"));
        n.setChannelName(silo3, 11, QStringLiteral("不存在")); // ignored
        QCOMPARE(n.text(), QStringLiteral("# 一号库区\n"
                                          "[default]\n"
                                          "position 1=顶层\n"
                                          "\n"
                                          "[module 192.168.1.20-1]\n"
                                          "name=三号仓\n"
                                          "channel 1=东1缆\n"
                                          "channel 2 position 5=2.5m\n"
                                          "position 5=第5层\n"
                                          "channel 4=北缆\n"
                                          "\n"
                                          "[module 192.168.1.20]\n"
                                          "name=1号库\n"
                                          "channel 3=西缆\n"
                                          "\n"
                                          "[module address 7]\n"
                                          "name=7号仓\n"
                                          "position 2=第2层\n"
                                          "\n"
                                          "[module 10.0.0.9]\n"
                                          "position 3=第3层\n"));
        const ModuleId m = module("192.168.1.20-1");
        QCOMPARE(n.moduleName(m), QStringLiteral("三号仓"));
        QCOMPARE(n.channelLabel(m, 2), QStringLiteral("2"));
        QCOMPARE(n.channelLabel(m, 4), QStringLiteral("4 北缆"));
        QCOMPARE(n.positionLabel(module("10.0.0.9-3"), 8, 3), QStringLiteral("3 第3层"));

        QTemporaryDir dir;
        const QString path = dir.filePath(kNamesFile);
        QString error;
        QVERIFY2(n.save(path, &error), qPrintable(error));
        QList<FileProblem> problems;
        const auto back = SiteNames::load(path, &problems, &error);
        QVERIFY(back);
        QVERIFY(problems.isEmpty());
        QCOMPARE(back->text(), n.text());
        QCOMPARE(back->channelLabel(m, 4), QStringLiteral("4 北缆"));
    }

    // A second line of the same key goes with an edit, so the file says one thing.
    void editRemovesDuplicates()
    {
        SiteNames n = SiteNames::parse(QStringLiteral("[module 10.0.0.1-1]\nname=A\nname=B\n"));
        n.setModuleName(ModuleSelector::of(module("10.0.0.1-1")), QStringLiteral("C"));
        QCOMPARE(n.text(), QStringLiteral("[module 10.0.0.1-1]\nname=C\n"));
        n.setModuleName(ModuleSelector::of(module("10.0.0.1-1")), QString());
        QCOMPARE(n.text(), QStringLiteral("[module 10.0.0.1-1]\n"));
        QVERIFY(n.isEmpty());
    }

    void files()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kNamesFile);
        QString error;
        const auto none = SiteNames::load(path, nullptr, &error);
        QVERIFY(none);
        QVERIFY(none->isEmpty());

        // What cannot be read is named with the file; a link is neither read nor written over.
        const QString target = dir.filePath(QStringLiteral("elsewhere.ini"));
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("[module 10.0.0.1-1]\nname=L\n");
        t.close();
        QVERIFY(QFile::link(target, path));
        QVERIFY(!SiteNames::load(path, nullptr, &error));
        QVERIFY(error.startsWith(path));
        QCOMPARE(SiteNames::load(path, nullptr, &error, true)->moduleName(module("10.0.0.1-1")),
                 QStringLiteral("L"));
        QVERIFY(!SiteNames::parse(QStringLiteral("[module 10.0.0.1-1]\nname=M\n")).save(path, &error));
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray("[module 10.0.0.1-1]\nname=L\n"));

        // A file in GB18030, as an editor on a Chinese desktop may save it.
        const QString gb = dir.filePath(QStringLiteral("gb.ini"));
        QFile g(gb);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("[module 10.0.0.1-1]\nname=3\xBA\xC5\xB2\xD6\n"); // 3号仓
        g.close();
        QCOMPARE(SiteNames::load(gb)->moduleName(module("10.0.0.1-1")), QStringLiteral("3号仓"));
    }

    // kx90n-bridge's [names] entries: taken where the file is silent, the file's name kept where not.
    void bridgeNames()
    {
        SiteNames n =
            SiteNames::parse(QStringLiteral("[module 10.0.0.1-1]\nname=A\n[module 10.0.0.2]\nname=IP\n"));
        const QStringList refused =
            n.adoptModuleNames({{QStringLiteral("10.0.0.1-1"), QStringLiteral("X")},
                                {QStringLiteral("10.0.0.2-5"), QStringLiteral("B")},
                                {QStringLiteral("10.0.0.3-1"), QStringLiteral("C")},
                                {QStringLiteral("not-a-module"), QStringLiteral("D")}});
        QCOMPARE(refused, (QStringList{"10.0.0.1-1", "not-a-module"}));
        QCOMPARE(n.moduleName(module("10.0.0.1-1")), QStringLiteral("A"));
        QCOMPARE(n.moduleName(module("10.0.0.2-5")), QStringLiteral("B"));
        QCOMPARE(n.moduleName(module("10.0.0.2-6")), QStringLiteral("IP"));
        QCOMPARE(n.moduleName(module("10.0.0.3-1")), QStringLiteral("C"));
    }

    // Files edited by hand can hold anything. Made-up files from the file's own pieces, cut and
    // shuffled: every problem names a line of the file, and an edit then a second reading of
    // what is written finds the same names.
    void madeUpFiles()
    {
        const QStringList pieces{"[module 10.0.0.1-1]",
                                 "[module 10.0.0.1]",
                                 "[module address 3]",
                                 "[default]",
                                 "[module",
                                 "]",
                                 "[",
                                 "name=甲",
                                 "name=",
                                 "channel 1=缆",
                                 "channel 10=十",
                                 "position 160=底",
                                 "channel 2 position 3=中",
                                 "=x",
                                 "#",
                                 ";",
                                 " ",
                                 "\r",
                                 "\t",
                                 "\x01",
                                 "\xEF\xBB\xBF",
                                 "ü",
                                 "channel",
                                 "position 0=a",
                                 "3#仓"};
        QRandomGenerator random(7);
        const ModuleId probe[] = {module("10.0.0.1-1"), module("10.0.0.1-3"), module("10.0.0.9-3")};
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int n = int(random.bounded(30));
            for (int i = 0; i < n; ++i) {
                text += pieces[random.bounded(int(pieces.size()))];
                if (random.bounded(3) == 0)
                    text += u'\n';
            }
            QList<FileProblem> problems;
            SiteNames names = SiteNames::parse(text, &problems);
            const int lines = int(iniTextLines(text).size());
            for (const FileProblem &p : problems)
                QVERIFY2(p.line >= 1 && p.line <= lines, qPrintable(text));
            names.setChannelName(ModuleSelector::of(probe[0]), 4, QStringLiteral("新缆"));
            const SiteNames again = SiteNames::parse(names.text());
            for (const ModuleId &m : probe) {
                QCOMPARE(again.moduleName(m), names.moduleName(m));
                for (int c : {1, 2, 4, 10})
                    QCOMPARE(again.channelName(m, c), names.channelName(m, c));
                QCOMPARE(again.positionName(m, 2, 3), names.positionName(m, 2, 3));
                QCOMPARE(again.positionName(m, 1, 160), names.positionName(m, 1, 160));
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_SiteNames)
#include "tst_sitenames.moc"
