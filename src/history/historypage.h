#pragma once
// Page "历史数据": the choice of module, channels, positions and time range, the trend chart and
// the temperature map. The page's controls live in its own struct; the controller fills them.

#include <QChartView>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QChart;
class QDateTimeAxis;
class QValueAxis;

namespace kx {

class TemperatureMapModel;

// The chart: a dragged rectangle zooms in (the right button zooms out), the wheel zooms the time
// around the pointer (with Ctrl the temperatures), the middle button or Shift with the left one
// pans, as do the arrow keys.
class TrendView : public QChartView {
    Q_OBJECT
public:
    explicit TrendView(QWidget *parent = nullptr);
    QDateTimeAxis *timeAxis() const { return m_time; }
    QValueAxis *valueAxis() const { return m_value; }
    // Zooms by `factor` (below 1 closer) around `at` in the view's pixels.
    void zoomAround(QPointF at, double factor, Qt::Orientations which);
    void pan(double dx, double dy);

signals:
    // The visible range changed through the mouse or the keys.
    void viewChanged();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QDateTimeAxis *m_time;
    QValueAxis *m_value;
    bool m_panning = false;
    QPointF m_panFrom;
};

// The map, painted from its model: one cell per channel and position, a colour scale beside it;
// the value, time and state of a cell show on hover.
class TemperatureMapView : public QWidget {
    Q_OBJECT
public:
    explicit TemperatureMapView(TemperatureMapModel *model, QWidget *parent = nullptr);
    TemperatureMapModel *model() const { return m_model; }
    // The cell under a point of the widget; invalid outside the cells.
    QModelIndex indexAt(QPoint p) const;
    QRect cellRect(int row, int column) const;
    QSize minimumSizeHint() const override { return {160, 160}; }
    QSize sizeHint() const override { return {420, 640}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect cellArea() const;
    QRect scaleArea() const;

    TemperatureMapModel *m_model;
};

struct HistoryForm {
    QWidget *page = nullptr;
    QComboBox *cboHisModule = nullptr;
    QListWidget *lstHisChannel = nullptr;
    QListWidget *lstHisPosition = nullptr;
    QComboBox *cboHisRange = nullptr; // "最近1小时", "最近1天", "最近1周", "自定义"
    QDateTimeEdit *dtpHisFrom = nullptr;
    QDateTimeEdit *dtpHisTo = nullptr;
    QPushButton *cmdHisQuery = nullptr;
    QPushButton *cmdHisReset = nullptr;
    QPushButton *cmdHisExport = nullptr;
    QCheckBox *chkHisWide = nullptr; // export a line per read, a column per position
    QLabel *lblHisState = nullptr;
    TrendView *chtHisTrend = nullptr;
    TemperatureMapView *picHisMap = nullptr;
    TemperatureMapModel *mapModel = nullptr;
};

// Builds the page; the widget returned owns every control in `form`.
QWidget *buildHistoryPage(HistoryForm &form);

} // namespace kx
