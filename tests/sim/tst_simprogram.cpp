#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

template <typename Done> bool waitFor(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace

// The kx90n-sim program as a person or a script runs it.
class tst_SimProgram : public QObject {
    Q_OBJECT
private slots:
    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("address 0") << QStringList{"--address", "0"};
        QTest::newRow("address 250") << QStringList{"--address", "250"};
        QTest::newRow("port not a number") << QStringList{"--port", "ten"};
        QTest::newRow("port 0") << QStringList{"--port", "0"};
        QTest::newRow("channels 256") << QStringList{"--channels", "256"};
        QTest::newRow("position list") << QStringList{"--not-connected", "1"};
        QTest::newRow("temperature") << QStringList{"--temperature", "warm"};
        QTest::newRow("stray argument") << QStringList{"127.0.0.1"};
    }
    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess sim;
        sim.start(QStringLiteral(KX_SIM_PROGRAM), arguments);
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(!sim.readAllStandardError().isEmpty());
    }

    void help()
    {
        QProcess sim;
        sim.start(QStringLiteral(KX_SIM_PROGRAM), {"--help"});
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitCode(), 0);
        const QByteArray text = sim.readAllStandardOutput();
        for (const char *option :
             {"--host", "--port", "--address", "--channels", "--sensors", "--not-connected",
              "--not-recognised", "--reply-delay", "--empty-memory", "--close-after"})
            QVERIFY2(text.contains(option), option);
    }

    void answersWithItsOptions()
    {
        QTcpServer tool;
        QVERIFY(tool.listen(QHostAddress::LocalHost, 0));
        QProcess sim;
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QStringLiteral(KX_SIM_PROGRAM),
                  {"--host", "127.0.0.1", "--port", QString::number(tool.serverPort()), "--address", "7",
                   "--channels", "2", "--sensors", "3", "--not-connected", "2:1-2", "--retry-interval",
                   "50"});
        QVERIFY(waitFor([&] { return tool.hasPendingConnections(); }));
        QPointer<QTcpSocket> module = tool.nextPendingConnection();
        auto ask = [&](const QByteArray &frame, qsizetype n) {
            module->write(frame);
            waitFor([&] { return module->bytesAvailable() >= n; });
            return module->read(n);
        };
        QCOMPARE(ask(hex("FA 25 02 00 00 01 99 FE"), 7), hex("07 25 02 07 00 39 3C"));
        // Channels 1 to 3: three sensors, one left on channel 2, channel 3 absent.
        QCOMPARE(ask(hex("07 06 0C 01 01 03 9A AD 00"), 8), hex("07 06 03 03 01 00 78 78"));
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(tst_SimProgram)
#include "tst_simprogram.moc"
