// The bridge's INI file: what each key gives, defaults from ModSet.set, and every fault stopping
// the start with a message that names the key.

#include "bridge/bridgeconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

namespace {

// True only when every byte was taken, so a failed set-up stops the test at once and isn't
// mistaken for a fault of the reader. The file is closed on return and can be read straight away.
// An existing file is replaced.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Each test writes its files into a fresh directory, calls readBridgeConfig() and looks at the
// result or, when there is none, at the error text. A function ending in _data fills the table for
// the test of the same name, which runs once per row.
class tst_BridgeConfig : public QObject {
    Q_OBJECT
private slots:
    // An empty file is a valid configuration. The values here are what an installation gets for
    // each key it leaves out, so a change to one of them changes running sites.
    void defaults()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("bridge.ini"), ""));
        QString error;
        // The empty environment keeps a password variable set on the building machine out of the
        // result.
        const auto c = readBridgeConfig(dir.filePath("bridge.ini"), {}, &error);
        QVERIFY2(c, qPrintable(error));
        QCOMPARE(c->listenAddress, QStringLiteral("0.0.0.0"));
        QCOMPARE(c->listenPort, quint16(10000));
        QVERIFY(c->allow.allowsEveryAddress());
        QCOMPARE(c->plan.channels, 1);
        QCOMPARE(c->plan.sensors, 40);
        QCOMPARE(c->pollIntervalMs, 10000);
        QCOMPARE(c->replyTimeoutMs, 300);
        QCOMPARE(c->statsIntervalMs, 60000);
        // The port without TLS; with a caFile the default is another, as values() shows.
        QCOMPARE(c->brokerPort, 1883);
        QCOMPARE(c->qos, 1);
        QCOMPARE(c->queueLimit, 100000);
        QVERIFY(c->resetModuleStatus);
        QCOMPARE(c->prefix, QStringLiteral("kx90n"));
        // Only the beginning is fixed here; what follows it is left open.
        QVERIFY(c->clientId.startsWith(QStringLiteral("kx90n-bridge-")));
        QVERIFY(!c->password);
    }

    // Sets nearly every key to something other than its default, so a key that is read but not
    // applied shows up. brokerPort is left out on purpose of the check below, where it follows
    // from caFile.
    void values()
    {
        QTemporaryDir dir;
        // Two letters are enough: the reader wants the file to exist and does not look here at
        // whether it holds a certificate.
        QVERIFY(write(dir.filePath("ca.pem"), "ca"));
        // Ends as a Windows editor would leave it, with both characters of the line end.
        QVERIFY(write(dir.filePath("password"), "s3cret\r\n"));
        const QByteArray ini = "listenAddress = 127.0.0.1\n"
                               "listenPort = 10001\n"
                               "allow = 10.0.0.0/8, 192.168.5.0/24\n"
                               "channels = 10\nsensors = 160\n"
                               "pollInterval = 0.5\nreplyTimeout = 250\nofflineAfter = 3\nsuspectJump = 2.5\n"
                               "statsInterval = 30\n"
                               "brokerHost = broker.example\n"
                               "caFile = " +
                               dir.filePath("ca.pem").toUtf8() +
                               "\n"
                               "username = bridge\npasswordFile = " +
                               dir.filePath("password").toUtf8() +
                               "\n"
                               "prefix = plant/kx90n\nqos = 2\nqueueLimit = 7\nclientId = north-1\n"
                               "resetModuleStatus = false\n"
                               "[names]\n10.0.0.7-3 = boiler-room\n"
                               "[moduleChannels]\n10.0.0.7-3 = 4\n"
                               "[moduleSensors]\n10.0.0.8-1 = 12\n";
        QVERIFY(write(dir.filePath("bridge.ini"), ini));
        QProcessEnvironment env;
        // Set as well as passwordFile, so that the comparison below shows which of the two wins.
        env.insert(QLatin1String(kBridgePasswordVariable), QStringLiteral("from the environment"));
        QString error;
        const auto c = readBridgeConfig(dir.filePath("bridge.ini"), env, &error);
        QVERIFY2(c, qPrintable(error));
        QCOMPARE(c->listenAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(c->listenPort, quint16(10001));
        // text() joins the networks with ";" whichever separator the file used.
        QCOMPARE(c->allow.text(), QStringLiteral("10.0.0.0/8;192.168.5.0/24"));
        // Given in seconds and kept in milliseconds: 0.5 becomes 500. replyTimeout is already in
        // milliseconds and stays 250.
        QCOMPARE(c->pollIntervalMs, 500);
        QCOMPARE(c->replyTimeoutMs, 250);
        QCOMPARE(c->offlineAfter, 3);
        QCOMPARE(c->suspectJump, 2.5);
        QCOMPARE(c->statsIntervalMs, 30000);
        QCOMPARE(c->brokerHost, QStringLiteral("broker.example"));
        QCOMPARE(c->brokerPort, 8883); // the TLS port, since caFile is set
        QVERIFY(c->tls());
        QCOMPARE(c->username, QStringLiteral("bridge"));
        QCOMPARE(c->password, QByteArray("s3cret")); // the file before the environment, its line end cut
        QCOMPARE(c->prefix, QStringLiteral("plant/kx90n"));
        QCOMPARE(c->qos, 2);
        QCOMPARE(c->queueLimit, 7);
        QVERIFY(!c->resetModuleStatus);
        QCOMPARE(c->clientId, QStringLiteral("north-1"));
        QCOMPARE(c->moduleTopicName("10.0.0.7-3"), QStringLiteral("boiler-room"));
        // A module without a name goes by its key.
        QCOMPARE(c->moduleTopicName("10.0.0.8-1"), QStringLiteral("10.0.0.8-1"));
        // The two sections work apart from each other. This module has its own 4 channels and
        // keeps the general 160 sensors; the next keeps the general 10 channels and has its own 12
        // sensors.
        QCOMPARE(c->planFor("10.0.0.7-3").channels, 4);
        QCOMPARE(c->planFor("10.0.0.7-3").sensors, 160);
        QCOMPARE(c->planFor("10.0.0.8-1").channels, 10);
        QCOMPARE(c->planFor("10.0.0.8-1").sensors, 12);
    }

    void passwordFromTheEnvironment()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("bridge.ini"), "username = bridge\n"));
        QProcessEnvironment env;
        // The umlaut shows the encoding: eight characters, but nine bytes in UTF-8, which is what
        // the configuration must hold.
        env.insert(QLatin1String(kBridgePasswordVariable), QStringLiteral("pässword"));
        QString error;
        const auto c = readBridgeConfig(dir.filePath("bridge.ini"), env, &error);
        QVERIFY2(c, qPrintable(error));
        QCOMPARE(c->password, QStringLiteral("pässword").toUtf8());
    }

    // The forms an allow-list takes in an INI file, where an unquoted ";" begins a comment.
    void allowForms_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("networks");
        // An empty row writes a file without the key, the one way to let every address in.
        QTest::newRow("none") << QByteArray() << "every address";
        QTest::newRow("commas") << QByteArray("allow = 10.0.0.0/8, 192.168.5.0/24")
                                << "10.0.0.0/8;192.168.5.0/24";
        QTest::newRow("quoted semicolons")
            << QByteArray("allow = \"10.0.0.0/8;192.168.5.0/24\"") << "10.0.0.0/8;192.168.5.0/24";
        // The ";" after a blank begins a comment, so the words behind it are not read as networks.
        QTest::newRow("a comment behind")
            << QByteArray("allow = 10.0.0.0/8 ; the plant network") << "10.0.0.0/8";
        // A single address becomes a network of one, with the prefix length 32.
        QTest::newRow("one address") << QByteArray("allow = 10.0.0.7") << "10.0.0.7/32";
        // Here the ";" follows the network directly and parts the list. Were it taken for a
        // comment, the second network would be lost without a word.
        QTest::newRow("semicolons") << QByteArray("allow = 10.0.0.0/8;192.168.5.0/24")
                                    << "10.0.0.0/8;192.168.5.0/24";
        // Both uses in one line: the first ";" touches the network before it and separates, the
        // second comes after a blank and ends the value.
        QTest::newRow("both separators, a comment behind")
            << QByteArray("allow = 10.0.0.0/8; 192.168.5.0/24, 172.16.0.0/12 ; plant and office")
            << "10.0.0.0/8;192.168.5.0/24;172.16.0.0/12";
        // A key under [General] is the same as one above any section. The second network lies
        // within the first and is still kept in the list.
        QTest::newRow("under [General]")
            << QByteArray("[General]\nallow = 10.0.0.0/8;10.9.0.0/16") << "10.0.0.0/8;10.9.0.0/16";
    }
    void allowForms()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, networks);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("bridge.ini"), line + "\n"));
        QString error;
        const auto c = readBridgeConfig(dir.filePath("bridge.ini"), {}, &error);
        QVERIFY2(c, qPrintable(error));
        QCOMPARE(c->allow.text(), networks);
    }

    // channels and sensors: ModSet.set beside the file gives them, the file's own keys win.
    void moduleSettingsDefaults_data()
    {
        QTest::addColumn<QByteArray>("modset"); // empty: none
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sensors");
        QTest::newRow("no ModSet.set") << QByteArray() << QByteArray() << 1 << 40;
        // The second field gives the channels and the third the sensors.
        QTest::newRow("from ModSet.set") << QByteArray("1,4,120,3\r\n") << QByteArray() << 4 << 120;
        // Line ends part the fields just as commas do.
        QTest::newRow("on several lines") << QByteArray("1\r\n4\r\n120\r\n3\r\n") << QByteArray() << 4 << 120;
        // The two sources are mixed key by key: 2 channels from the INI, 120 sensors from
        // ModSet.set.
        QTest::newRow("the file's channels win")
            << QByteArray("1,4,120,3\r\n") << QByteArray("channels = 2\n") << 2 << 120;
        // This content would stop the start if it were read, as the malformed row in faults_data()
        // shows. With both keys given it does no harm.
        QTest::newRow("both keys: ModSet.set not read")
            << QByteArray("not a settings file") << QByteArray("channels = 2\nsensors = 9\n") << 2 << 9;
    }
    void moduleSettingsDefaults()
    {
        QFETCH(QByteArray, modset);
        QFETCH(QByteArray, ini);
        QFETCH(int, channels);
        QFETCH(int, sensors);
        QTemporaryDir dir;
        // No file and an empty file are two different cases, so nothing is written for an empty
        // column.
        if (!modset.isEmpty())
            QVERIFY(write(dir.filePath("ModSet.set"), modset));
        QVERIFY(write(dir.filePath("bridge.ini"), ini));
        QString error;
        const auto c = readBridgeConfig(dir.filePath("bridge.ini"), {}, &error);
        QVERIFY2(c, qPrintable(error));
        QCOMPARE(c->plan.channels, channels);
        QCOMPARE(c->plan.sensors, sensors);
    }

    // Each fault stops the start; the message names the file, the key and what is wrong.
    void faults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("modset"); // empty: none
        // A part of the expected error, not all of it; several rows stop before the reason or the
        // range. DIR stands for the test's directory.
        QTest::addColumn<QString>("message");
        // A misspelt key is refused. If it were skipped, the bridge would run with the default and
        // nobody would notice.
        QTest::newRow("unknown key") << QByteArray("pollIntrval = 5\n") << QByteArray()
                                     << "pollIntrval: unknown key";
        // A key inside a section is reported as section/key.
        QTest::newRow("unknown section")
            << QByteArray("[broker]\nhost = x\n") << QByteArray() << "broker/host: unknown key";
        QTest::newRow("port 0") << QByteArray("listenPort = 0\n") << QByteArray()
                                << "listenPort: \"0\" is not a whole number from 1 to 65535";
        // The address to listen on must be given in numbers; names are not looked up, though
        // brokerHost accepts one.
        QTest::newRow("listen on a name") << QByteArray("listenAddress = localhost\n") << QByteArray()
                                          << "listenAddress: \"localhost\" is not an IPv4 address";
        QTest::newRow("interval not a number") << QByteArray("pollInterval = often\n") << QByteArray()
                                               << "pollInterval: \"often\" is not a number of seconds";
        QTest::newRow("interval too short")
            << QByteArray("pollInterval = 0.01\n") << QByteArray() << "pollInterval: \"0.01\"";
        QTest::newRow("reset neither true nor false")
            << QByteArray("resetModuleStatus = yes\n") << QByteArray()
            << "resetModuleStatus: \"yes\" is neither true nor false";
        QTest::newRow("qos 3") << QByteArray("qos = 3\n") << QByteArray()
                               << "qos: \"3\" is not a whole number from 0 to 2";
        // One more than the 10 channels that values() sets, and the next row one more than its 160
        // sensors, so both sides of each upper limit are tested.
        QTest::newRow("channels 11") << QByteArray("channels = 11\n") << QByteArray() << "channels: \"11\"";
        QTest::newRow("sensors 161") << QByteArray("sensors = 161\n") << QByteArray() << "sensors: \"161\"";
        QTest::newRow("close silent after a negative time")
            << QByteArray("closeSilentAfter = -1\n") << QByteArray() << "closeSilentAfter: \"-1\"";
        QTest::newRow("queue limit 0")
            << QByteArray("queueLimit = 0\n") << QByteArray() << "queueLimit: \"0\"";
        // /8 covers the first number only, so the 1 in the second is out of place. One bad entry
        // refuses the whole list, even with a good one before it.
        QTest::newRow("bad network")
            << QByteArray("allow = 10.0.0.0/8, 10.1.0.0/8\n") << QByteArray()
            << "allow: \"10.1.0.0/8\": the address has bits set beyond the prefix length";
        QTest::newRow("not a network")
            << QByteArray("allow = lab\n") << QByteArray() << "allow: \"lab\" is no IPv4 address or network";
        // Leaving the key out lets every address in; an empty value must not do the same.
        QTest::newRow("empty allow") << QByteArray("allow =\n") << QByteArray() << "allow: names no network";
        QTest::newRow("allow only a comma")
            << QByteArray("allow = ,\n") << QByteArray() << "allow: names no network";
        // The rest of the line is a comment, which leaves the value empty.
        QTest::newRow("allow only a semicolon")
            << QByteArray("allow = ; later\n") << QByteArray() << "allow: names no network";
        QTest::newRow("allow empty quotes")
            << QByteArray("allow = \"\"\n") << QByteArray() << "allow: names no network";
        // Inside quotes the ";" is part of the value, but between two blanks it still separates
        // nothing.
        QTest::newRow("allow a quoted separator")
            << QByteArray("allow = \" ; \"\n") << QByteArray() << "allow: names no network";
        QTest::newRow("prefix with a wildcard") << QByteArray("prefix = kx/#\n") << QByteArray()
                                                << "prefix: \"kx/#\": \"+\" and \"#\" are MQTT wildcards";
        QTest::newRow("prefix with an empty level")
            << QByteArray("prefix = kx//site\n") << QByteArray()
            << "prefix: \"kx//site\": a topic level must not be empty";
        // The same comma that parts the networks of allow would cut a prefix in two, so it is
        // refused, not joined again.
        QTest::newRow("prefix split by a comma")
            << QByteArray("prefix = kx, site\n") << QByteArray() << "prefix: a comma splits the value";
        QTest::newRow("empty broker")
            << QByteArray("brokerHost = \n") << QByteArray() << "brokerHost: must not be empty";
        // The IP alone is not enough, as the key has to carry the module's address behind a "-".
        QTest::newRow("module key without address")
            << QByteArray("[names]\n10.0.0.7 = boiler\n") << QByteArray()
            << "names/10.0.0.7: a module is named by its IP address";
        QTest::newRow("module key with address 250")
            << QByteArray("[names]\n10.0.0.7-250 = boiler\n") << QByteArray()
            << "names/10.0.0.7-250: a module is named";
        // The slash would make two topic levels out of one name.
        QTest::newRow("name with a slash")
            << QByteArray("[names]\n10.0.0.7-3 = hall/boiler\n") << QByteArray()
            << "names/10.0.0.7-3: \"hall/boiler\": a module's name is one topic level";
        // The bridge publishes its own status under this level, so a module of that name would mix
        // its messages with them.
        QTest::newRow("name of the bridge")
            << QByteArray("[names]\n10.0.0.7-3 = bridge\n") << QByteArray()
            << "names/10.0.0.7-3: \"bridge\" is the topic of the bridge itself";
        // This is the topic the other module has when it gets no name, so the two would share it.
        QTest::newRow("name of another module")
            << QByteArray("[names]\n10.0.0.7-3 = 10.0.0.8-3\n") << QByteArray()
            << "names/10.0.0.7-3: \"10.0.0.8-3\" is the topic of another module";
        // The message also names the module that had the name first, so both lines can be found.
        QTest::newRow("one name twice") << QByteArray("[names]\n10.0.0.7-3 = boiler\n10.0.0.8-3 = boiler\n")
                                        << QByteArray() << "\"boiler\" is also the name of 10.0.0.7-3";
        QTest::newRow("module channels 0") << QByteArray("[moduleChannels]\n10.0.0.7-3 = 0\n") << QByteArray()
                                           << "moduleChannels/10.0.0.7-3: \"0\"";
        QTest::newRow("missing CA file") << QByteArray("caFile = /nonexistent/ca.pem\n") << QByteArray()
                                         << "caFile: /nonexistent/ca.pem: no such file";
        // Both paths lead to a file that exists, so only the missing keyFile is left to be
        // refused.
        QTest::newRow("certificate without key")
            << QByteArray("caFile = DIR/password\ncertFile = DIR/password\n") << QByteArray()
            << "keyFile: a client certificate needs both";
        // The path exists, which is why this fault is worded differently from a missing file.
        QTest::newRow("CA file a directory")
            << QByteArray("caFile = DIR\n") << QByteArray() << ": not a file";
        // Stops at the colon; the reason that follows is not compared.
        QTest::newRow("missing password file") << QByteArray("username = u\npasswordFile = /nonexistent/pw\n")
                                               << QByteArray() << "passwordFile: /nonexistent/pw:";
        QTest::newRow("password without user") << QByteArray("passwordFile = DIR/password\n") << QByteArray()
                                               << "username: a password is given but no user name";
        QTest::newRow("malformed ModSet.set")
            << QByteArray() << QByteArray("1,x,40,1\r\n") << "ModSet.set (" /* its path */;
        QTest::newRow("ModSet.set with 0 channels")
            << QByteArray() << QByteArray("1,0,40,1\r\n")
            << "field 2 (channels) is not a whole number from 1 to 10";
        // The bracket is never closed. The file as a whole is refused, so no key is named.
        QTest::newRow("broken section heading")
            << QByteArray("[names\n") << QByteArray() << "not an INI file";
        // The relative name is looked for beside bridge.ini, and the message gives the full path
        // that was tried.
        QTest::newRow("missing names file")
            << QByteArray("namesFile = gone.ini\n") << QByteArray() << "namesFile: DIR/gone.ini: no such file";
        // As with caFile, a directory is not accepted in place of a file.
        QTest::newRow("names file a directory")
            << QByteArray("namesFile = DIR\n") << QByteArray() << "namesFile: DIR: not a file";
    }
    void faults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, modset);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Written for every row, so those that point to it get past the check for the file and
        // meet the fault they are about.
        QVERIFY(write(dir.filePath("password"), "pw\n"));
        ini.replace("DIR", dir.path().toUtf8());
        // The directory's path is known only at run time, so it is put into the file's text and
        // into the expected message alike.
        message.replace(QStringLiteral("DIR"), dir.path());
        QVERIFY(write(dir.filePath("bridge.ini"), ini));
        if (!modset.isEmpty())
            QVERIFY(write(dir.filePath("ModSet.set"), modset));
        QString error;
        QVERIFY(!readBridgeConfig(dir.filePath("bridge.ini"), {}, &error));
        // Holds for every row, also where the fault is in ModSet.set: the message begins with the
        // INI file that was to be read.
        QVERIFY2(error.startsWith(dir.filePath("bridge.ini") + QStringLiteral(": ")), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // namesFile= beside the INI: a module's name= is its topic level where it can be one, and
    // [names] comes first; the file's bad lines are kept for the log, the rest is read.
    void topicLevelsFromTheNamesFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("topic");
        // The section names the module by its full key, IP and address.
        QTest::newRow("named in the file") << "10.0.0.1-1" << QStringLiteral("3号仓");
        // A section with the IP alone also covers this module, whose address is 5.
        QTest::newRow("by IP only") << "10.0.0.2-5" << QStringLiteral("4号仓");
        QTest::newRow("by device address only") << "10.9.9.9-7" << QStringLiteral("7号仓");
        QTest::newRow("[names] before the file") << "10.0.0.3-1" << QStringLiteral("boiler-room");
        // From here on the names can't serve as a topic level. In [names] such a name stops the
        // start, while in this file the module falls back to its key.
        QTest::newRow("a slash: not one level") << "10.0.0.4-1" << QStringLiteral("10.0.0.4-1");
        QTest::newRow("a wildcard") << "10.0.0.5-1" << QStringLiteral("10.0.0.5-1");
        QTest::newRow("the bridge's own level") << "10.0.0.6-1" << QStringLiteral("10.0.0.6-1");
        QTest::newRow("another module's key") << "10.0.0.8-1" << QStringLiteral("10.0.0.8-1");
        QTest::newRow("another module's [names] name") << "10.0.0.9-1" << QStringLiteral("10.0.0.9-1");
        QTest::newRow("not named") << "10.0.0.10-1" << QStringLiteral("10.0.0.10-1");
    }
    void topicLevelsFromTheNamesFile()
    {
        QFETCH(QString, key);
        QFETCH(QString, topic);
        QTemporaryDir dir;
        // A directory below the INI's, to show that a path with a directory in it also starts from
        // there.
        QVERIFY(QDir(dir.path()).mkpath("site"));
        // Each section belongs to one row of the table. The last line is the 20th and names
        // channel 11, one beyond the highest, so it is the one bad line.
        QVERIFY(write(dir.filePath("site/names.ini"), "[module 10.0.0.1-1]\nname=3号仓\nchannel 1=东1缆\n"
                                                      "[module 10.0.0.2]\nname=4号仓\n"
                                                      "[module address 7]\nname=7号仓\n"
                                                      "[module 10.0.0.3-1]\nname=3#仓\n"
                                                      "[module 10.0.0.4-1]\nname=东/西\n"
                                                      "[module 10.0.0.5-1]\nname=仓+\n"
                                                      "[module 10.0.0.6-1]\nname=bridge\n"
                                                      "[module 10.0.0.8-1]\nname=10.0.0.1-1\n"
                                                      "[module 10.0.0.9-1]\nname=boiler-room\n"
                                                      "channel 11=太远\n"));
        QVERIFY(write(dir.filePath("bridge.ini"), "namesFile = site/names.ini\n"
                                                  "[names]\n10.0.0.3-1 = boiler-room\n"));
        QString error;
        const auto c = readBridgeConfig(dir.filePath("bridge.ini"), {}, &error);
        QVERIFY2(c, qPrintable(error));
        QCOMPARE(c->namesFile, dir.filePath("site/names.ini"));
        QCOMPARE(c->moduleTopicName(key), topic);
        QVERIFY2(c->namesProblems.contains(QStringLiteral("第20行")), qPrintable(c->namesProblems));
        // Names that merely can't be a topic level are not listed as problems; only the channel
        // line is.
        QCOMPARE(c->namesProblems.count(u'\n'), 0); // one bad line
        // The channel's name in the first section is kept too, so the bad line at the end did not
        // cost the good ones.
        QCOMPARE(c->siteNames.channelName(*ModuleId::fromKey(u"10.0.0.1-1"), 1), QStringLiteral("东1缆"));
    }

    // Without a file there are no defaults to fall back on: the result is empty, and the message
    // begins with the path as it was given.
    void missingFile()
    {
        QString error;
        QVERIFY(!readBridgeConfig(QStringLiteral("/nonexistent/bridge.ini"), {}, &error));
        QVERIFY2(error.startsWith(QStringLiteral("/nonexistent/bridge.ini: ")), qPrintable(error));
    }
};

// Needs no application object, since reading the files is done when the call returns and waits for
// no events.
QTEST_APPLESS_MAIN(tst_BridgeConfig)
#include "tst_bridgeconfig.moc"
