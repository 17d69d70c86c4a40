/*
 * Checks the temperature grid at three levels: the layout arithmetic in twips, its placement in
 * pixels, and the painted views of a real main window. The first two call layoutGrid and placeGrid
 * directly with chosen sizes. The window tests write a settings file, build a MainWindow on it,
 * and then compare its views with the same arithmetic or drive them with texts, keys and events.
 * Groups are numbered from 1 in the grid's calls but from 0 in the form's arrays, and positions k
 * count from 0 throughout.
 */
#include "acquisition/gridlayout.h"
#include "acquisition/valuegrid.h"
#include "acquisition/valuegroupview.h"
#include "app/mainwindow.h"
#include "protocol/temperature.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "session/twips.h"

#include <QSignalSpy>
#include <QTest>
#include <QtWidgets>

using namespace kx;

namespace {

// A main window on a temporary directory. The members are destroyed in reverse order, so the
// window goes before the dialogs it was given a pointer to and before its directory is deleted;
// keep w last.
struct Window {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> w;
    Window(int channels, int sensors)
    {
        QFile f(dir.filePath(QStringLiteral("ModSet.set")));
        // The lambda confines QVERIFY's early return, so the constructor still goes on to make the
        // window that form() dereferences.
        [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
        f.write(QStringLiteral("1,%1,%2,1\r\n").arg(channels).arg(sensors).toLatin1());
        f.close();
        // The channel and sensor counts reach the window only through the file, which therefore
        // has to be written and closed first.
        w = std::make_unique<MainWindow>(MainWindowOptions{
            dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    }
    MainForm &form() { return w->form(); }
};

// Whether group 1's boxes stand where the design puts them.
bool view0Design(MainForm &f, const GridGeometry &g, QSize)
{
    const ValueGroupView *view = f.valueViews[0];
    const int n = f.grid->positions();
    // Positions are compared as whole pixels after the twip conversion; one box that is off by a
    // pixel means the design does not stand.
    for (int k = 0; k < n; ++k)
        if (view->boxRect(k).topLeft() != QPoint(tw(g.box(k).x()), tw(g.box(k).y())))
            return false;
    return true;
}

// Compares every box with every label text and every other box, in the view's coordinates. These
// match the frame's only because the view covers the frame's whole rectangle, which builtGrid
// checks before calling this.
bool readableGroup(const ValueGroupView *view, const QGroupBox *frame)
{
    const QFontMetrics labels(view->labelFont());
    const int n = view->grid().positions();
    for (int k = 0; k < n; ++k) {
        const QRect box = view->boxRect(k);
        if (!frame->rect().contains(box))
            return false;
        const QRect label = view->labelRect(k);
        // The width is that of the drawn text, not of the label's rectangle: a label may reach
        // under a box as long as its digits do not.
        const QRect text(
            label.topLeft(),
            QSize(labels.horizontalAdvance(view->grid().lblValue(view->group(), k).text()), label.height()));
        for (int o = 0; o < n; ++o)
            if (view->boxRect(o).intersects(text) || (o != k && view->boxRect(o).intersects(box)))
                return false;
    }
    return true;
}

} // namespace

class tst_ValueGrid : public QObject {
    Q_OBJECT
private slots:
    // The height loses 350 twips, leaving 12500. The width gives up 1000 twips to the gaps, so ten
    // frames are 2760 wide with eleven gaps of 90.909, and frame 1 starts at 2 * 90.909 + 2760 =
    // 2941.818.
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
        // A column holds 34 positions, so k = 33 is the last row of the first column, at 34 row
        // pitches, and k = 34 starts the second, 1380 twips further right at the first pitch.
        QCOMPARE(g.box(33).x(), 320.0);
        QVERIFY(qAbs(g.box(33).y() - 12142.857) < 0.01);
        QCOMPARE(g.box(34).x(), 1700.0);
        QVERIFY(qAbs(g.box(34).y() - 357.143) < 0.01);
        QCOMPARE(g.label(34).x(), 1420.0);
        QCOMPARE(g.label(0), QPointF(40, g.rowPitch));
    }

    // The height is divided by sensors + 1, but by no more than 35, and a further column starts
    // after every 34 positions. For 160 sensors k = 136 = 4 * 34 is therefore row 0 of column 4.
    // Without channels there is no frame to measure, and the column width comes from a fixed 1395
    // twips.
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
        // The expected point is worked out in float and only then widened, to follow the precision
        // of the layout's own fields.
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
        win.w->show();
        // The sizes read below are settled only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        // The layout works in twips, so the pixel size of Frame3 is converted back before the
        // call.
        const GridGeometry g =
            layoutGrid(float(f.Frame3->width() / ppt), float(f.Frame3->height() / ppt), channels, sensors);
        // Where every box and label fits as designed, the design's positions stand.
        const QSize group0 = f.FrameShow[0]->size();
        const bool design = view0Design(f, g, group0);
        // Frame3 ends inside its page, the tab strip not counted, 150 twips above the page's end.
        // The page is what the tab control shows; where the design is larger than the window,
        // the page's controls scroll inside it.
        const QWidget *page = f.SSTab2->widget(0);
        QVERIFY(f.Frame3->geometry().bottom() < page->height());
        // One pixel of slack covers the separate rounding of position, height and margin.
        QVERIFY(qAbs(page->height() - (f.Frame3->y() + f.Frame3->height()) - tw(150)) <= 1);
        // Goes through all groups, not just the configured ones: the unused ones must exist with
        // complete contents and merely be hidden.
        for (int i = 0; i < kGroupCount; ++i) {
            const int group = i + 1;
            QGroupBox *frame = f.FrameShow[size_t(i)];
            QCOMPARE(frame->objectName(), QStringLiteral("FrameShow_%1").arg(i));
            QCOMPARE(frame->title(), QStringLiteral("温度组%1").arg(group));
            QCOMPARE(frame->parentWidget(), qobject_cast<QScrollArea *>(f.Frame3)->widget());
            QCOMPARE(frame->isVisible(), i < channels);
            if (i < channels && design)
                QCOMPARE(frame->geometry(),
                         twRect(g.frames[size_t(i)].x(), 240, g.frames[size_t(i)].width(), g.groupHeight));
            // Every group holds its boxes, shown or not, painted by one view over the frame.
            QCOMPARE(f.grid->positions(), std::max(sensors, 1));
            ValueGroupView *view = f.valueViews[size_t(i)];
            QCOMPARE(view->parentWidget(), frame);
            QCOMPARE(view->geometry(), frame->rect());
            QCOMPARE(view->isVisibleTo(win.w.get()), i < channels);
            QCOMPARE(view->accessibleName(), QStringLiteral("温度组%1").arg(group));
            // First, middle and last position; with one sensor all three are 0.
            for (int k : {0, sensors / 2, sensors - 1}) {
                const ValueBoxCell &box = f.grid->txtValue(group, k);
                QCOMPARE(box.text(), QStringLiteral("0"));
                QCOMPARE(box.colour(), QColor(0, 0, 0));
                QCOMPARE(view->accessibleBoxName(k), QStringLiteral("温度组%1 %2").arg(group).arg(k + 1));
                if (design) {
                    QCOMPARE(view->boxRect(k).topLeft(), QPoint(tw(g.box(k).x()), tw(g.box(k).y())));
                    QCOMPARE(view->labelRect(k), QRect(QPoint(tw(g.label(k).x()), tw(g.label(k).y())),
                                                       QSize(tw(firstLabelWidth(group)), tw(255))));
                }
                QVERIFY(view->boxRect(k).width() >= tw(500) && view->boxRect(k).height() >= tw(270));
                // Where a later column's box overlaps, it is painted over this one.
                QCOMPARE(view->boxAt(view->boxRect(k).topLeft() + QPoint(1, 1)), k);
                // Only position 1 differs between groups: "1" in groups 1 and 2, "1#" from group 3
                // on. Later positions show their plain number.
                const QString caption = k > 0 ? QString::number(k + 1) : group <= 2 ? "1" : "1#";
                QCOMPARE(f.grid->lblValue(group, k).text(), caption);
            }
        }
        QCOMPARE(f.grid->shownGroups(), channels);
        // Whether or not the design stands, every box is whole in its frame, and no label's
        // text runs under a box.
        if (channels > 0)
            QVERIFY2(readableGroup(f.valueViews[0], f.FrameShow[0]), design ? "design" : "widened");
    }

    // At 96 dpi a pixel is 15 twips. With 10 x 160 a column is 2750 / 5 = 550 twips, under 37
    // pixels, too narrow for a 48 pixel box. At a height of 500 pixels the row pitch is 7150 / 35
    // = 204 twips, under 14 pixels, too low for an 18 pixel box.
    void designKeptWhereItFits_data()
    {
        QTest::addColumn<QSize>("frame3"); // pixels at 96 dpi
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sensors");
        QTest::addColumn<bool>("design");
        // Frame3 of a maximised window at 1920 x 1080 and at 1366 x 768.
        QTest::newRow("1920: 1 x 40") << QSize(1900, 815) << 1 << 40 << true;
        QTest::newRow("1920: 4 x 40") << QSize(1900, 815) << 4 << 40 << true;
        QTest::newRow("1920: 10 x 40") << QSize(1900, 815) << 10 << 40 << true;
        QTest::newRow("1920: 10 x 160, columns widened") << QSize(1900, 815) << 10 << 160 << false;
        QTest::newRow("1366: 4 x 40, rows spread") << QSize(1353, 500) << 4 << 40 << false;
    }
    void designKeptWhereItFits()
    {
        QFETCH(QSize, frame3);
        QFETCH(int, channels);
        QFETCH(int, sensors);
        QFETCH(bool, design);
        const double ppt = 96.0 / 1440.0;
        // Fixed font measures keep the result independent of the fonts installed where the test
        // runs. Past 99 sensors the labels have three digits and need more width.
        GridFonts fonts;
        fonts.box = QSize(48, 18);
        fonts.labelText = sensors > 99 ? 24 : 16;
        fonts.captionHeight = 17;
        fonts.scrollBar = 15;
        const GridPixels g = placeGrid(frame3, ppt, channels, sensors, fonts);
        QCOMPARE(g.designGeometry, design);
        QCOMPARE(int(g.frames.size()), channels);
        // There is one set of boxes, not one per channel: the positions are relative to a frame
        // and serve all of them.
        QCOMPARE(int(g.boxes.size()), sensors);
        const GridGeometry parts =
            layoutGrid(float(frame3.width() / ppt), float(frame3.height() / ppt), channels, sensors);
        if (design) {
            // The last box stands for the rest. For 10 x 40 it is at 1375 + 320 = 1695 twips, or
            // pixel 113, in the second column.
            QCOMPARE(g.boxes[size_t(sensors - 1)].topLeft(),
                     QPoint(int(std::lround(parts.box(sensors - 1).x() * ppt)),
                            int(std::lround(parts.box(sensors - 1).y() * ppt))));
            // Content equal to Frame3 means there is nothing to scroll.
            QCOMPARE(g.content, frame3);
            return;
        }
        // Widened: no box meets another or a label's text, each whole inside its frame, and
        // the content grows past Frame3 in the direction that needs it.
        const QRect inside(1, fonts.captionHeight, g.frames[0].width() - 2,
                           g.frames[0].height() - fonts.captionHeight - 1);
        for (size_t k = 0; k < g.boxes.size(); ++k) {
            QVERIFY(inside.contains(g.boxes[k]));
            const QRect text(g.labels[k], QSize(fonts.labelText, g.labelHeight));
            QVERIFY(text.left() >= 1);
            for (size_t o = 0; o < g.boxes.size(); ++o) {
                // A box must keep clear of its own label too, so k is not left out here, unlike in
                // the next check, where a box would always meet itself.
                QVERIFY(!g.boxes[o].intersects(text));
                QVERIFY(o == k || !g.boxes[o].intersects(g.boxes[k]));
            }
        }
        QVERIFY(g.content.width() > frame3.width() || g.content.height() > frame3.height());
        QVERIFY(g.frames.back().right() < g.content.width());
    }

    void everyReadingFitsItsBox()
    {
        // Every text the decoder can give shows whole inside a box, a pixel of margin each side.
        Window win(1, 1);
        const ValueGroupView *view = win.form().valueViews[0];
        const QFontMetrics metrics(view->boxFont());
        const int room = view->boxRect(0).width() - 2;
        int widest = 0;
        // The counter is an int because a 16-bit one would wrap to 0 after FFFF and the loop would
        // never end.
        for (int word = 0; word <= 0xFFFF; ++word)
            widest = std::max(widest, metrics.horizontalAdvance(temperatureText(uint16_t(word))));
        QVERIFY2(widest <= room, qPrintable(QStringLiteral("%1 > %2").arg(widest).arg(room)));
        // The labels keep the size they had beside "-00.00" boxes.
        QVERIFY(view->labelFont().pointSizeF() >= view->boxFont().pointSizeF());
    }

    void onlyChangedBoxesRepaint()
    {
        Window win(1, 40);
        win.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        ValueGroupView *view = win.form().valueViews[0];
        ValueGrid &grid = *win.form().grid;
        // The boxes start out showing "0", so in the first update only the two replaced texts
        // differ.
        QStringList texts(40, QStringLiteral("0"));
        // Collects the region of each paint event. Returning false lets the view go on and paint.
        struct Painted : QObject {
            QRegion region;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    region += static_cast<QPaintEvent *>(e)->region();
                return false;
            }
        } painted;
        // Paints still pending from showing the window are worked off before the filter is
        // installed, or they would count as repaints of unchanged boxes.
        QCoreApplication::processEvents();
        view->installEventFilter(&painted);
        QSignalSpy changed(&grid, &ValueGrid::cellsChanged);
        texts[3] = QStringLiteral("25.12");
        texts[35] = QStringLiteral("未接");
        grid.setTexts(1, texts);
        // One update sends one signal, with the group and all its changed positions, however many
        // there are.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toInt(), 1);
        QCOMPARE(changed[0][1].value<QList<int>>(), (QList<int>{3, 35}));
        // Repainting happens later from the event loop, so the test has to spin it until something
        // arrives.
        QTRY_VERIFY(!painted.region.isEmpty());
        QCOMPARE(painted.region, QRegion(view->boxRect(3)) + view->boxRect(35));
        // The same texts again change nothing.
        grid.setTexts(1, texts);
        QCOMPARE(changed.size(), 1);

        // A run of boxes, over the end of a column: each of them repaints, none of the others.
        QCoreApplication::processEvents();
        painted.region = QRegion();
        for (int k = 10; k < 30; ++k)
            texts[k] = QStringLiteral("26.%1").arg(k);
        grid.setTexts(1, texts);
        QTRY_VERIFY(!painted.region.isEmpty());
        // (What of a box the frame shows: the last rows may be below its edge.)
        const QRegion visible = view->visibleRegion();
        for (int k = 0; k < 40; ++k) {
            const QRegion box = visible & view->boxRect(k);
            // Without this skip a box outside the visible area would count as wholly painted,
            // since an empty region equals its empty intersection.
            if (box.isEmpty())
                continue;
            const bool whole = (painted.region & box) == box;
            QVERIFY2(whole == (k >= 10 && k < 30), qPrintable(QString::number(k)));
        }
    }

    void keysMouseAndCopy()
    {
        Window win(2, 40);
        win.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        MainForm &f = win.form();
        for (int g : {1, 2}) {
            QStringList texts;
            // Each text names its own origin, such as "2.05" for group 2 and k = 5, so a wrong box
            // shows up in the clipboard.
            for (int k = 0; k < 40; ++k)
                texts << QStringLiteral("%1.%2").arg(g).arg(k, 2, 10, QLatin1Char('0'));
            f.grid->setTexts(g, texts);
        }
        ValueGroupView *one = f.valueViews[0];
        ValueGroupView *two = f.valueViews[1];
        QTest::mouseClick(one, Qt::LeftButton, {}, one->boxRect(2).topLeft() + QPoint(1, 1));
        QVERIFY(one->hasFocus());
        QCOMPARE(one->currentBox(), 2);
        // The steps form one walk, each starting where the previous one ended, so their order
        // matters. Right adds a column of 34, from 2 to 36, then enters the next group at the same
        // row; Left does the reverse. At the outer ends the current box stays put.
        const struct {
            Qt::Key key;
            ValueGroupView *view;
            int box;
        } steps[] = {
            {Qt::Key_Down, one, 3},  {Qt::Key_Up, one, 2},     {Qt::Key_Right, one, 36},
            {Qt::Key_Right, two, 2}, {Qt::Key_Right, two, 36}, {Qt::Key_Right, two, 36},
            {Qt::Key_Left, two, 2},  {Qt::Key_Left, one, 36},  {Qt::Key_Home, one, 0},
            {Qt::Key_Up, one, 0},    {Qt::Key_End, one, 39},   {Qt::Key_Down, one, 39},
        };
        for (const auto &step : steps) {
            // The key goes to whichever view has the focus, because Left and Right can hand it to
            // the neighbouring group.
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QCOMPARE(QApplication::focusWidget(), step.view);
            QCOMPARE(step.view->currentBox(), step.box);
        }
        QTest::keySequence(one, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1.39"));

        // The context menu of a box offers "复制", which copies that box.
        QString offered;
        // The timer is armed before the event is sent because the menu runs its own event loop
        // inside sendEvent. The callback runs in that loop, and closing the menu lets sendEvent
        // return.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // Joining all the texts also proves that the menu offers no second named action.
            for (QAction *a : menu->actions())
                offered += a->text();
            menu->actions().constFirst()->trigger();
            menu->close();
        });
        const QPoint at = two->boxRect(5).topLeft() + QPoint(1, 1);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, two->mapToGlobal(at));
        QApplication::sendEvent(two, &menuEvent);
        QCOMPARE(offered, QStringLiteral("复制"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2.05"));
        // Opening the menu also makes the box under the pointer the current one.
        QCOMPARE(two->currentBox(), 5);
    }

    void toolTipOfABox()
    {
        Window win(1, 4);
        win.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        ValueGroupView *view = win.form().valueViews[0];
        QSignalSpy changed(win.form().grid, &ValueGrid::cellsChanged);
        win.form().grid->setToolTip(1, 2, QStringLiteral("可疑读数"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(win.form().grid->txtValue(1, 2).toolTip(), QStringLiteral("可疑读数"));
        const QPoint at = view->boxRect(2).center();
        // A help event sent directly replaces hovering and its delay.
        QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("可疑读数"));
    }

    void sensorsPerChannelZero()
    {
        // Element 0 of each array exists from the start; nothing more is made.
        Window win(2, 0);
        MainForm &f = win.form();
        QCOMPARE(f.grid->positions(), 1);
        const double ppt = pixelsPerTwip();
        // With no sensors the height is divided by one, so the single box and its label stand a
        // whole group height down.
        const float H = float(f.Frame3->height() / ppt) - 350.0f;
        QCOMPARE(f.valueViews[1]->boxRect(0).topLeft(), QPoint(tw(320), tw(H)));
        QCOMPARE(f.valueViews[1]->labelRect(0).topLeft(), QPoint(tw(40), tw(H)));
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(tst_ValueGrid)
#include "tst_valuegrid.moc"
