#pragma once
// The traffic log: every frame the session sends, every reply and every byte it gives up on,
// every connection event of the server, as entries of the page "通信记录", with per module
// counters, a CSV export and an optional capture to files. The log, its counters and the capture
// run from the start; the page joins when it is first shown.

#include "session/exchange.h"
#include "traffic/trafficcapture.h"
#include "traffic/trafficcounters.h"
#include "traffic/trafficmodel.h"
#include "traffic/trafficstore.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

class QStandardItem;

namespace kx {

class Session;
class TrafficPage;

// How soon the page follows new entries; recording itself never waits for the page.
inline constexpr int kTrafficRefreshMs = 200;

class TrafficController : public QObject {
    Q_OBJECT
public:
    explicit TrafficController(Session &session, QObject *parent = nullptr);
    ~TrafficController() override;

    // The page shows the log from here on, with everything recorded before it came.
    void attachPage(TrafficPage &page);
    bool hasPage() const { return m_page != nullptr; }

    // One entry each; the session's and the server's signals arrive here.
    void recordFrame(const CommandRecord &command);
    void recordTextSent(const CommandRecord &command);
    void recordSent(const CommandRecord &command, TrafficType type);
    void recordReply(const ReplyEvent &event);
    void recordTimeout(const CommandRecord &command, qint64 timeMs);
    void recordEvent(TrafficType type, const QString &module, const QString &detail, qint64 timeMs);

    // Brings the table, the counters, the module list and the capture up to date; runs on a short
    // timer after new entries.
    void refresh();
    // Where a module's name is known, it stands beside the endpoint in the log, the counters
    // and the module filter.
    void setModuleNamer(TrafficModuleNamer namer);
    void clear();
    void exportShown();
    void setCapture(bool on);

    TrafficStore &store() { return m_store; }
    const TrafficCounters &counters() const { return m_counters; }
    TrafficModel &model() { return *m_model; }
    TrafficCountersModel &countersModel() { return *m_countersModel; }
    TrafficCapture &capture() { return m_capture; }
    TrafficPage &page() { return *m_page; } // once attached

private:
    void add(const TrafficEntry &entry);
    void applyFilter();
    void updateModuleList();
    // What the store gave up of its module table leaves the counters and the module list.
    void foldRetired();
    bool writeCapture(QString *error);
    void captureFailed(const QString &error);
    void showCaptureFile();
    void setStatus(const QString &text);
    QString moduleNameOf(const QString &endpoint) const;

    Session &m_session;
    TrafficModuleNamer m_namer;
    TrafficPage *m_page = nullptr;
    QString m_status; // the page's status line, kept while there is no page
    TrafficStore m_store;
    TrafficCounters m_counters;
    TrafficModel *m_model;
    TrafficCountersModel *m_countersModel;
    TrafficCapture m_capture;
    QTimer m_refresh;
    QHash<quint32, QStandardItem *> m_moduleItems; // the module list's entry of each module index
    QSet<quint32> m_newModules;                    // module indices not yet in the list
};

} // namespace kx
