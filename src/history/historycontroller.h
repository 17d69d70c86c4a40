#pragma once
// The history: records every reply the acquisition shows, marks suspect readings in the store and
// in the value grid, and runs page "历史数据" (trend chart, temperature map, CSV export).

#include "history/historypage.h"
#include "history/historystore.h"
#include "protocol/readings.h"
#include "session/exchange.h"
#include "session/mainform.h"

#include "rules/sitenames.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kx {

class HistoryWriter;
class Session;
class SetupSettings;

struct HistorySettings {
    int keepDays = 365; // 0 keeps everything
    int rawDays = 30;   // every reading as it came; after that its minute; 0: as long as keepDays
    double suspectJump = kDefaultSuspectJump;
    // Reads "historyDays", "historyRawDays" and "suspectJump"; a bad value is reported in *problems.
    static HistorySettings read(const SetupSettings &setup, QStringList *problems);
};

class HistoryController : public QObject {
    Q_OBJECT
public:
    // Lines the chart draws at most; the export takes every chosen sensor.
    static constexpr int kMaxLines = 16;
    // An export of more rows than this shows its progress and can be cancelled.
    static constexpr qint64 kProgressRows = 100000;

    HistoryController(Session &session, HistoryForm &form, QObject *parent = nullptr);
    ~HistoryController() override;

    // Opens history.sqlite in the settings directory and starts recording. A file that cannot be
    // opened, is damaged or cannot be written goes into *problems; the tool then runs on
    // without history and leaves the file alone.
    void start(const HistorySettings &settings, QStringList *problems);
    bool isRecording() const;
    // Connects the page's controls once it is built (on its first show); recording runs before.
    void attachPage();
    QString databasePath() const { return m_path; }
    const HistorySettings &settings() const { return m_settings; }
    HistoryWriter *writer() const { return m_writer; }
    HistoryStore &reader() { return m_reader; }

    // The clock readings are recorded at and time ranges end at; the wall clock unless set (tests
    // run a history of minutes in seconds).
    void setClock(std::function<qint64()> now) { m_clock = std::move(now); }
    qint64 now() const;

    void record(const ReadingsEvent &event);
    // The one place that writes a value box's tooltip: why its reading is suspect, or nothing.
    void markSuspect(int group, int position, const QString &text);

    void refreshModules();
    void showTrend(); // the chosen range, zoom reset
    void showMap();
    void exportCsv();
    void pruneNow();

    std::optional<ModuleEntry> chosenModule() const;
    QList<int> chosenChannels() const;
    QList<int> chosenPositions() const;
    // [from, to) of the chosen time range.
    std::pair<qint64, qint64> chosenRange() const;

signals:
    // The chart shows a new query; for tests and the benchmark.
    void trendShown(int lines, qint64 points, qint64 elapsedMs);

private:
    void drawTrend(qint64 fromMs, qint64 toMs, bool resetAxes);
    void showVisibleRange();
    // The newest reading of every sensor of the chosen module.
    QList<StoredReading> chosenLatest();
    // The lists and the map of the module now chosen.
    void moduleChosen();
    void refreshChannels(const QList<StoredReading> &latest);
    void showMapOf(const QList<StoredReading> &latest);
    void refreshPositions(const QList<StoredReading> &latest);
    void rangeChosen(int index);
    void onRecorded(quint32 ipv4, quint8 address);
    void onWriterFailed(const QString &reason);
    // The file is in the current layout: the page can read it.
    void onWriterReady();
    void enableQueries(bool on);
    void setState(const QString &text);
    void seedMemory();
    // names.ini of the settings directory, read again when it changed; a file that cannot be
    // read leaves the numbers alone.
    const SiteNames &names();
    // "通道2 东1缆", "5# 第5层": the number, then the name where the names file gives one.
    QString channelText(const ModuleEntry &module, int channel);
    QString positionText(const ModuleEntry &module, const QList<int> &channels, int position);

    Session &m_session;
    HistoryForm &m_form;
    HistorySettings m_settings;
    QString m_path;
    HistoryStore m_reader;
    HistoryWriter *m_writer = nullptr;
    std::function<qint64()> m_clock;
    bool m_failureShown = false;
    bool m_readerPending = false; // the reader opens once the writer has converted the file
    bool m_attached = false;      // the page is built and connected
    bool m_queriesEnabled = false;
    QString m_stateText;
    SiteNames m_names;
    QDateTime m_namesTime;
    quint64 m_refusedShown = 0;

    // Value boxes whose tooltip says a reading is suspect.
    std::array<std::vector<bool>, kGroupCount> m_marked;

    QList<ModuleEntry> m_modules;
    QTimer m_pruneTimer;
    QTimer m_mapTimer;
    bool m_mapStale = false; // readings came while the page was not in front
    QTimer m_modulesTimer;
    QTimer m_viewTimer;
};

} // namespace kx
