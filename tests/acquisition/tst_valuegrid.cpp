#include "acquisition/gridlayout.h"
#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "session/valuebox.h"
#include "session/twips.h"

#include <QTest>
#include <QtWidgets>

using namespace kx;

namespace {

struct Window {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> w;
    Window(int channels, int sensors)
    {
        QFile f(dir.filePath(QStringLiteral("ModSet.set")));
        [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
        f.write(QStringLiteral("1,%1,%2,1\r\n").arg(channels).arg(sensors).toLatin1());
        f.close();
        w = std::make_unique<MainWindow>(MainWindowOptions{
            dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    }
    MainForm &form() { return w->form(); }
};

} // namespace

class tst_ValueGrid : public QObject {
    Q_OBJECT
private slots:
    void workedExample()
    {
        const GridGeometry g = layoutGrid(28600, 12850, 10, 40);
        QCOMPARE(g.frames.size(), size_t(10));
        QCOMPARE(g.groupHeight, 12500.0f);
        QCOMPARE(g.frames[0].width(), 2760.0);
        QVERIFY(qAbs(g.frames[0].left() - 90.909) < 0.01);
        QVERIFY(qAbs(g.frames[1].left() - 2941.818) < 0.01);
        QVERIFY(qAbs(g.frames[2].left() - 5792.727) < 0.01);
        QVERIFY(qAbs(g.frames[9].right() - (28600 - 90.909)) < 0.05);
        for (const QRectF &r : g.frames) {
            QCOMPARE(r.top(), 240.0);
            QCOMPARE(r.height(), 12500.0);
        }
        QVERIFY(qAbs(g.rowPitch - 357.142857f) < 0.001f);
        QCOMPARE(g.columns, 2);
        QCOMPARE(g.columnWidth, 1380.0f);
        QCOMPARE(g.box(33).x(), 320.0);
        QVERIFY(qAbs(g.box(33).y() - 12142.857) < 0.01);
        QCOMPARE(g.box(34).x(), 1700.0);
        QVERIFY(qAbs(g.box(34).y() - 357.143) < 0.01);
        QCOMPARE(g.label(34).x(), 1420.0);
        QCOMPARE(g.label(0), QPointF(40, g.rowPitch));
    }

    void rowsAndColumns_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sensors");
        QTest::addColumn<int>("rowSpaces"); // P = H / rowSpaces
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("lastK");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<int>("lastRow");
        QTest::newRow("no channels: design width of frame 0") << 0 << 40 << 35 << 2 << 39 << 1 << 5;
        QTest::newRow("one sensor: half the height") << 4 << 1 << 2 << 1 << 0 << 0 << 0;
        QTest::newRow("33 sensors") << 4 << 33 << 34 << 1 << 32 << 0 << 32;
        QTest::newRow("34 sensors") << 4 << 34 << 35 << 1 << 33 << 0 << 33;
        QTest::newRow("35: position 35 alone on top of column 2") << 4 << 35 << 35 << 2 << 34 << 1 << 0;
        QTest::newRow("160: five columns, 137 on top of the last") << 10 << 160 << 35 << 5 << 136 << 4 << 0;
        QTest::newRow("no sensors: box 0 at the group's height") << 1 << 0 << 1 << 1 << 0 << 0 << 0;
    }
    void rowsAndColumns()
    {
        QFETCH(int, channels);
        QFETCH(int, sensors);
        QFETCH(int, rowSpaces);
        QFETCH(int, columns);
        QFETCH(int, lastK);
        QFETCH(int, lastColumn);
        QFETCH(int, lastRow);
        const GridGeometry g = layoutGrid(20000, 9350, channels, sensors);
        QCOMPARE(g.groupHeight, 9000.0f);
        QCOMPARE(int(g.frames.size()), channels);
        QCOMPARE(g.rowPitch, 9000.0f / float(rowSpaces));
        QCOMPARE(g.columns, columns);
        const float frame0 = channels > 0 ? (20000.0f - 1000.0f) / float(channels) : 1395.0f;
        QCOMPARE(g.columnWidth, frame0 / float(columns));
        QCOMPARE(g.box(lastK), QPointF(double(float(lastColumn) * g.columnWidth + 320.0f),
                                       double(float(lastRow + 1) * g.rowPitch)));
    }

    void builtGrid_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sensors");
        QTest::newRow("10 x 160") << 10 << 160;
        QTest::newRow("3 x 35") << 3 << 35;
        QTest::newRow("0 x 20") << 0 << 20;
        QTest::newRow("1 x 1") << 1 << 1;
    }
    void builtGrid()
    {
        QFETCH(int, channels);
        QFETCH(int, sensors);
        Window win(channels, sensors);
        QVERIFY(win.dialogs.messages.isEmpty());
        MainForm &f = win.form();
        const double ppt = pixelsPerTwip();
        const GridGeometry g =
            layoutGrid(float(f.Frame3->width() / ppt), float(f.Frame3->height() / ppt), channels, sensors);
        win.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        for (int i = 0; i < kGroupCount; ++i) {
            const int group = i + 1;
            QGroupBox *frame = f.FrameShow[size_t(i)];
            QCOMPARE(frame->objectName(), QStringLiteral("FrameShow_%1").arg(i));
            QCOMPARE(frame->title(), QStringLiteral("温度组%1").arg(group));
            QCOMPARE(frame->parentWidget(), f.Frame3);
            QCOMPARE(frame->isVisible(), i < channels);
            if (i < channels)
                QCOMPARE(frame->geometry(),
                         twRect(g.frames[size_t(i)].x(), 240, g.frames[size_t(i)].width(), g.groupHeight));
            // Every group holds its boxes, shown or not.
            QCOMPARE(int(f.txtValue[size_t(i)].size()), sensors);
            QCOMPARE(int(f.lblValue[size_t(i)].size()), sensors);
            for (int k : {0, sensors / 2, sensors - 1}) {
                ValueBox *box = f.txtValue[size_t(i)][size_t(k)];
                PositionLabel *label = f.lblValue[size_t(i)][size_t(k)];
                QCOMPARE(box->objectName(), QStringLiteral("txtValue%1_%2").arg(group).arg(k));
                QCOMPARE(label->objectName(), QStringLiteral("lblValue%1_%2").arg(group).arg(k));
                QVERIFY(frame->isAncestorOf(box));
                QVERIFY(frame->isAncestorOf(label));
                QCOMPARE(frame->findChild<ValueBox *>(box->objectName()), box);
                QCOMPARE(box->accessibleName(), QStringLiteral("温度组%1 %2").arg(group).arg(k + 1));
                QCOMPARE(box->text(), QStringLiteral("0"));
                QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 0, 0));
                QCOMPARE(QRect(box->mapTo(frame, QPoint(0, 0)), box->size()),
                         QRect(tw(g.box(k).x()), tw(g.box(k).y()), tw(500), tw(270)));
                QCOMPARE(label->mapTo(frame, QPoint(0, 0)), QPoint(tw(g.label(k).x()), tw(g.label(k).y())));
                // A reading with sign and two decimals is seen whole.
                QVERIFY(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("-25.12")) <=
                        box->width() - 4);
                QVERIFY(box->isVisibleTo(win.w.get()) == (i < channels));
                QCOMPARE(label->size(), QSize(tw(firstLabelWidth(group)), tw(255)));
                QCOMPARE(box->isVisibleTo(frame), true);
                QCOMPARE(label->isVisibleTo(frame), true);
                const QString caption = k > 0 ? QString::number(k + 1) : group <= 2 ? "1" : "1#";
                QCOMPARE(label->text(), caption);
            }
        }
    }

    void sensorsPerChannelZero()
    {
        // Element 0 of each array exists from the start; nothing more is made.
        Window win(2, 0);
        MainForm &f = win.form();
        QCOMPARE(f.txtValue[0].size(), size_t(1));
        const double ppt = pixelsPerTwip();
        const float H = float(f.Frame3->height() / ppt) - 350.0f;
        QCOMPARE(f.txtValue[1][0]->mapTo(f.FrameShow[1], QPoint(0, 0)), QPoint(tw(320), tw(H)));
        QCOMPARE(f.lblValue[1][0]->mapTo(f.FrameShow[1], QPoint(0, 0)), QPoint(tw(40), tw(H)));
    }
};

QTEST_MAIN(tst_ValueGrid)
#include "tst_valuegrid.moc"
