#pragma once
// What a commissioning check of one module found, step by step as the module answered, and the
// judgement of every channel drawn from it: the rows of the results table, the details behind a
// row, and the report's data as JSON.

#include "protocol/onewire.h"
#include "protocol/readings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kx {

enum class StepState {
    NotRun,   // the check ended before this step
    NoAnswer, // the module did not answer in the step's wait
    Answered,
};

// What setup.set says about a check: how many times a step that got no whole reply goes out
// again, and the temperatures a sensor may plausibly read where it hangs.
struct CheckSettings {
    int retries = 2;
    // A one-wire sensor's own range: narrower values in setup.set suit a site.
    double plausibleLow = -55;
    double plausibleHigh = 125;
};

struct ChannelCheck {
    int channel = 0;
    // Frames each step sent: 1 when the first one was answered, 0 for a step not run.
    int searchTries = 0;
    int readBackTries = 0;
    int readTries = 0;
    StepState search = StepState::NotRun;
    std::optional<int> found = std::nullopt; // sensors the search found on the channel
    StepState readBack = StepState::NotRun;
    QList<SerialEntry> serials = {}; // positions 1.. as read back
    StepState read = StepState::NotRun;
    QList<Reading> readings = {};       // positions 1.. as far as the reply went
    QMap<int, QString> suspicious = {}; // position -> why its reading is suspect
};

// A serial list file compared with a channel's read-back.
struct FileComparison {
    QString file;
    int channel = 0;
    SerialListComparison result;
};

// Who signed the check off and for what: typed on the page, printed with signature lines.
struct SignOff {
    QString site;              // the depot or plant
    QString bin;               // the silo or bin the module serves
    QMap<int, QString> cables; // channel -> cable name
    QString witness;
    QString remarks;
    bool isEmpty() const
    {
        return site.isEmpty() && bin.isEmpty() && cables.isEmpty() && witness.isEmpty() && remarks.isEmpty();
    }
};

// "东1缆, 东2缆,,西1缆": names in channel order from 1, separated by commas (half or full width)
// or "、"; an empty entry leaves its channel unnamed.
QMap<int, QString> cableNames(const QString &text);
QString cableNamesText(const QMap<int, QString> &cables);

struct CheckRun {
    enum class End {
        Completed,
        Stopped,    // "停止": the steps after the one running were left out
        ModuleGone, // the module's connection closed
        NoAddress,  // the module did not report its address; nothing else could be asked
        NotSent,    // a frame could not go out
    };
    QString endpoint; // "192.168.1.20:4001"
    std::optional<int> address;
    qint64 startedMs = 0; // milliseconds since the epoch
    qint64 endedMs = 0;
    QString operatorName;
    QString toolVersion;
    int channelCount = 0;
    int sensorsPerChannel = 0;
    double suspectJump = 0;
    CheckSettings settings;
    int addressTries = 0;
    End end = End::Completed;
    QList<ChannelCheck> channels; // channels 1..channelCount
    std::optional<FileComparison> comparison;
    SignOff signOff;
    // channel -> position -> its place ("第5层"), from the names file
    QMap<int, QMap<int, QString>> places;

    QString ip() const { return endpoint.section(u':', 0, 0); }
};

// One serial number's verdict within the whole module.
struct SerialVerdict {
    SerialCheck check;
    QStringList sameAs; // the other places holding the same serial number: "07", "通道3 07"
    bool duplicate() const { return !sameAs.isEmpty(); }
    QString text() const; // "有效", "校验码错误", "族码错误、校验码错误", "空白", with "，重复（…）"
};

// A row of the results table.
struct ChannelSummary {
    int channel = 0;
    QMap<int, QString> places; // position -> its place ("第5层"), from the names file
    int expected = 0;
    ChannelCheck check;
    QList<SerialVerdict> verdicts; // one per read-back position
    QList<int> valid;
    QList<int> invalid; // not empty, and a wrong family code or check byte
    QList<int> badCrc;
    QList<int> badFamily;
    QList<int> empty;
    QList<int> duplicate;        // positions whose serial number stands somewhere else too
    QStringList duplicateGroups; // "05=09", "07=通道3 07"
    QList<int> notConnected;
    QList<int> notRecognised;
    QList<int> suspect;
    QList<int> outOfRange;         // temperatures outside the plausible range
    std::optional<double> minimum; // over the temperatures not suspect
    std::optional<double> maximum;
    QStringList problems; // what is wrong, each with its positions; empty for a good channel
    bool problem() const { return !problems.isEmpty(); }
    // The channel passes when no rule of acceptanceRules() finds a problem.
    bool passed() const { return problems.isEmpty(); }
    // The row's detail: the problems, then why each suspect reading is suspect; positions with
    // their places beside them ("03（第3层）"), the channel with its cable when one is given.
    QString detail(const QString &cable = {}) const;
};

QList<ChannelSummary> summarise(const CheckRun &run);

// The rules a channel is judged by, as the report states them.
QStringList acceptanceRules(const CheckRun &run);
// "合格" or "不合格".
QString verdictText(bool passed);
// The module passes when the check went through to its end, it has channels and every channel
// passes; else the reasons, for the report's headline.
struct ModuleVerdict {
    bool passed = false;
    QStringList reasons; // "通道2、3不合格", "检查已停止"
};
ModuleVerdict moduleVerdict(const CheckRun &run, const QList<ChannelSummary> &rows);

// The results table, as the page and the report show it.
QStringList summaryHeaders();
QStringList summaryCells(const ChannelSummary &row);

// Positions as the tool lists them: "03、17", with a place beside its number where one is
// given: "03（第3层）、17".
QString positionList(const QList<int> &positions, const QMap<int, QString> &places = {});
QString endText(CheckRun::End end);
// places: the compared channel's, beside its positions.
QString comparisonText(const FileComparison &comparison, const QMap<int, QString> &places = {});
// Local time with its offset, as the report prints it and the JSON holds it.
QString reportTime(qint64 ms);

// The report's data for other tools: everything the PDF shows, in UTF-8 JSON.
QByteArray reportJson(const CheckRun &run);

} // namespace kx
