#pragma once
// The guided commissioning check of the selected module: it sends the command pages' own frames
// with their waits through the session's send path (read the address, search every configured
// channel, read back each channel's serial numbers, read each channel's temperatures once) and
// judges what came back; then the compare of a channel with a serial list file and the report.

#include "commissioning/checkresult.h"
#include "protocol/readings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

class QLineEdit;

namespace kx {

class Session;
class SetupSettings;
struct CommissioningForm;
struct ReadingsEvent;

class CommissioningController : public QObject {
    Q_OBJECT
public:
    // The codes under which the check's commands await their replies; no command page uses them.
    static constexpr qint16 kAddressCode = 171;
    static constexpr qint16 kSearchCode = 172;
    static constexpr qint16 kReadBackCode = 173;
    static constexpr qint16 kReadCode = 174;

    // The check runs on its page; what the controller keeps meanwhile (the grid's readings, the
    // operator, the names offered, the settings) it has from start-up, page or not.
    explicit CommissioningController(Session &session, QObject *parent = nullptr);
    // The page once it is built: its buttons are bound, and what was meant for it shows now.
    void attachForm(CommissioningForm &form);
    bool hasForm() const { return m_form != nullptr; }

    // The logged-in user, named in the report.
    void setOperatorName(const QString &name);
    const QString &operatorName() const { return m_operator; }
    // "checkRetries", "plausibleLow" and "plausibleHigh" from setup.set; a bad value is reported
    // in *problems and keeps its default.
    static CheckSettings readSettings(const SetupSettings &setup, QStringList *problems);
    void setSettings(const CheckSettings &settings) { m_settings = settings; }
    const CheckSettings &settings() const { return m_settings; }
    // Names known from elsewhere (a names file) fill the sign-off boxes the operator left empty
    // and replace those offered before that the operator left as they were.
    void offerNames(const QString &site, const QString &bin, const QMap<int, QString> &cables);
    // The sign-off as the page's boxes hold it now (before the page, as they will hold it).
    SignOff signOff() const;

    // "开始检查": returns when the check is over.
    void startCheck();
    // "停止": the check ends once the step that runs now is over.
    void stopCheck();
    // "与文件比较": a serial list file against the read-back of the channel of the chosen row.
    void compareWithFile();
    // "导出报告": the PDF and, beside it, the same data as JSON.
    void exportReport();

    bool isRunning() const { return m_running; }
    bool isExporting() const { return m_exporting; }
    const std::optional<CheckRun> &lastRun() const { return m_lastRun; }

private:
    // The names file's name of the checked module and its channels fill the empty sign-off
    // boxes; its places go beside the position numbers of the report.
    void takeNames(CheckRun &run);
    struct StepResult {
        bool goOn = true;
        CheckRun::End end = CheckRun::End::Completed;
        std::optional<QByteArray> reply = std::nullopt;
        qint64 timeMs = 0;
    };
    // Sends the step's frame, and again up to the retries setting while no whole reply came;
    // *tries counts the frames sent.
    StepResult step(qint16 code, const QByteArray &frame, int waitMs, int *tries);
    StepResult sendOnce(qint16 code, const QByteArray &frame, int waitMs);
    bool moduleGone() const;
    CheckRun::End runSteps(CheckRun &run);
    bool takeReply(const QByteArray &reply);
    void judge(CheckRun &run, ChannelCheck &channel, qint64 timeMs);
    enum class SignBox { Site, Bin, Cables };
    QLineEdit *box(SignBox b) const; // once the page is there
    QString boxText(SignBox b) const;
    void setBoxText(SignBox b, const QString &text);
    void setRunning(bool running);
    void showRun();
    void showDetail();
    int chosenRow() const;

    Session &m_session;
    CommissioningForm *m_form = nullptr; // until the page is first shown, none
    QString m_operator;
    CheckSettings m_settings;
    bool m_exporting = false;
    std::array<QString, 3> m_offered;     // what offerNames put into each sign-off box
    std::array<QString, 3> m_unshownBox;  // what the boxes hold until the page is built

    bool m_running = false;
    bool m_stopRequested = false;
    bool m_sending = false;
    quint64 m_connection = 0; // the checked module's connection
    quint64 m_awaited = 0;    // the command whose reply the step waits for
    std::optional<QByteArray> m_reply;
    qint64 m_replyTimeMs = 0;
    quint32 m_ipv4 = 0;
    QString m_endMessage; // said once the check is over
    int m_stepsDone = 0;
    int m_framesSent = 0;

    std::optional<CheckRun> m_lastRun;
};

} // namespace kx
