// Writes the reports of two checks, one that fails and one that passes, to the directory named
// on the command line (failing.pdf, passing.pdf and their JSON): the pictures of the report's
// first page in docs/ are made from them (scripts/report-pages.sh).

#include "commissioning/checkresult.h"
#include "commissioning/report.h"
#include "protocol/onewire.h"
#include "protocol/settingsformat.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

using namespace kx;

namespace {

// Starts twice from the same flawless run of four channels with sixteen sensors, spoils one copy
// in a few places and writes both through the report functions. baseRun() fills in the steps,
// serial numbers, readings and place names; rom() gives each sensor a serial number of its own,
// made from channel and position, with a matching check byte. main() then edits channels 2 and 3
// of the failing run, leaves a single retry in the passing one, and returns 1 as soon as a file
// cannot be written.
SerialEntry rom(int channel, int position)
{
    SerialBytes s{kFamilyCode, uint8_t(position), uint8_t(channel), 0x3A, 0x51, 0x07, 0x00, 0};
    s[7] = oneWireCrc8(std::span(s.data(), 7));
    return s;
}

CheckRun baseRun(int channels, int sensors)
{
    CheckRun run;
    run.endpoint = QStringLiteral("192.168.5.21:4001");
    run.address = 3;
    run.startedMs = QDateTime(QDate(2026, 12, 31), QTime(9, 30, 12)).toMSecsSinceEpoch();
    run.endedMs = run.startedMs + 2400;
    run.operatorName = QStringLiteral("张工");
    run.toolVersion = QStringLiteral("0.1");
    run.channelCount = channels;
    run.sensorsPerChannel = sensors;
    run.suspectJump = 10;
    run.settings.plausibleLow = -30;
    run.settings.plausibleHigh = 60;
    run.addressTries = 1;
    run.signOff.site = QStringLiteral("城南粮库");
    run.signOff.bin = QStringLiteral("3号仓");
    run.signOff.witness = QStringLiteral("李站长");
    for (int c = 1; c <= channels; ++c) {
        ChannelCheck ch;
        ch.channel = c;
        ch.search = ch.readBack = ch.read = StepState::Answered;
        ch.searchTries = ch.readBackTries = ch.readTries = 1;
        ch.found = sensors;
        // The readings run from 15.40 (channel 1, position 1) to 16.96 (channel 4, position 16),
        // well inside the plausible -30 to 60, so the base run has no fault of its own.
        for (int p = 1; p <= sensors; ++p) {
            ch.serials << rom(c, p);
            ch.readings << Reading{p, Reading::State::Temperature, 1500 + 37 * c + 3 * p};
        }
        run.channels << ch;
        run.signOff.cables.insert(c, QStringLiteral("东%1缆").arg(c));
        // Two positions share a metre: position 1 becomes 0.0m, 2 becomes 0.5m and 16 becomes
        // 7.5m.
        for (int p = 1; p <= sensors; ++p)
            run.places[c].insert(p, QStringLiteral("%1.%2m").arg((p - 1) / 2).arg((p - 1) % 2 * 5));
    }
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    // Laying out the PDF's text needs fonts, which Qt provides only while a QGuiApplication
    // exists.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_showcase DIR\n");
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    CheckRun failing = baseRun(4, 16);
    failing.signOff.remarks = QStringLiteral("通道2、3待更换传感器后复检");
    ChannelCheck &c2 = failing.channels[1];
    c2.found = 15;
    // Lists count from 0 and positions from 1, so index 6 is position 7: the blank serial number
    // and the missing reading belong to the same sensor.
    c2.serials[6] = SerialBytes{};
    c2.readings[6] = Reading{7, Reading::State::NotConnected, 0};
    c2.readTries = 2;
    ChannelCheck &c3 = failing.channels[2];
    (*c3.serials[11])[7] ^= 0x5A;
    c3.readings[4] = Reading{5, Reading::State::Temperature, 8500};
    c3.suspicious.insert(5, QStringLiteral("可疑：85.00是传感器上电后尚未转换时的值"));
    // 64.20 lies above plausibleHigh, 60, and has no entry in suspicious, so it shows a range
    // fault by itself.
    c3.readings[9] = Reading{10, Reading::State::Temperature, 6420};

    CheckRun passing = baseRun(4, 16);
    passing.channels[0].readBackTries = 2;
    passing.signOff.remarks = QStringLiteral("验收通过");

    for (const auto &[name, run] :
         {std::pair{QStringLiteral("failing"), failing}, std::pair{QStringLiteral("passing"), passing}}) {
        QString error;
        // The JSON is not tried once the PDF has failed, so the message printed belongs to the
        // first failure.
        if (!writeReportPdf(dir.filePath(name + QStringLiteral(".pdf")), run, &error) ||
            !writeFileAtomically(dir.filePath(name + QStringLiteral(".json")), reportJson(run), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
