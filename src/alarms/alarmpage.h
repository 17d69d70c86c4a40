#pragma once
// Page "报警": the alarms of the AlarmController, filters, "确认", "搁置" and the journal's
// export; and the counter of unacknowledged alarms the main window shows outside its pages.

#include "alarms/alarmmodel.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTabWidget;

namespace kx {

class AlarmController;
class OperatorDialogs;

class AlarmPage : public QWidget {
    Q_OBJECT
public:
    // The page is brought up to date at most this often while alarms come.
    static constexpr int kRefreshMs = 100;
    // "搁置" durations, minutes.
    static constexpr int kShelveMinutes[] = {15, 60, 240, 480, 1440};

    AlarmPage(AlarmController &controller, OperatorDialogs &dialogs, QWidget *parent = nullptr);

    AlarmModel &model() { return m_model; }
    QTableView *table() const { return m_table; }
    QComboBox *kindFilter() const { return m_kind; }
    QComboBox *stateFilter() const { return m_stateFilter; }
    QComboBox *moduleFilter() const { return m_module; }
    QLineEdit *textFilter() const { return m_text; }
    QComboBox *shelveFor() const { return m_shelveFor; }
    QPushButton *acknowledgeButton() const { return m_ack; }
    QPushButton *acknowledgeAllButton() const { return m_ackAll; }
    QPushButton *shelveButton() const { return m_shelve; }
    QPushButton *unshelveButton() const { return m_unshelve; }
    QPushButton *exportButton() const { return m_export; }
    QLabel *summary() const { return m_summary; }

    // The alarms shown now, for a test or the benchmark; refresh() makes them current at once.
    void refresh();
    QList<AlarmKey> selectedKeys() const;
    QList<AlarmKey> shownKeys() const;

    void acknowledgeSelected();
    void acknowledgeShown();
    void shelveSelected();
    void unshelveSelected();
    void exportJournal();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void changed();
    void refreshModules();
    AlarmFilter filter() const;

    AlarmController &m_controller;
    OperatorDialogs &m_dialogs;
    AlarmModel m_model;
    QTimer m_refreshTimer;
    QElapsedTimer m_lastRefresh;
    bool m_stale = true;
    QComboBox *m_kind;
    QComboBox *m_stateFilter;
    QComboBox *m_module;
    QLineEdit *m_text;
    QTableView *m_table;
    QPushButton *m_ack;
    QPushButton *m_ackAll;
    QComboBox *m_shelveFor;
    QPushButton *m_shelve;
    QPushButton *m_unshelve;
    QPushButton *m_export;
    QLabel *m_summary;
    QLabel *m_state;
};

// "未确认报警 3", red while any alarm is unacknowledged; a click brings page "报警" to the front
// of `tabs` (found by its caption, wherever the page sits or whatever wraps it).
class AlarmCounter : public QPushButton {
    Q_OBJECT
public:
    // While the count keeps changing (a flood, replies after replies) it is shown at most this
    // often: each new text relays and repaints the strip of pages it sits on, and is read out.
    static constexpr int kShowMs = 250;

    AlarmCounter(AlarmController &controller, QTabWidget *tabs, QWidget *parent = nullptr);
    // The count shown.
    int count() const { return m_count; }
    static QString textOf(int count);

private:
    void changed(int count, bool byOperator);
    void show(int count);
    int m_count = -1;
    int m_next = 0;
    QTimer m_wait;
    QElapsedTimer m_shown;
};

// Caption of the page's tab: as written, and alarmPageCaption() in the interface's language.
inline constexpr char kAlarmPageCaptionSource[] = QT_TRANSLATE_NOOP("kx::AlarmPage", "报警");
inline const QString kAlarmPageCaption = QString::fromUtf8(kAlarmPageCaptionSource);
QString alarmPageCaption();

// The tab of page "报警" in `tabs`, -1 if none: the page's own once it is built, otherwise the
// one captioned as the page is.
int alarmTabIndex(const QTabWidget *tabs);

} // namespace kx
