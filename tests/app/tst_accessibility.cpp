// What a screen reader gets from the main window: the value boxes of the grid with their
// readings and states, the change events of a reply, the communication indicator, the
// client list's selection.

#include "acquisition/fakemodule.h"
#include "acquisition/valuegroupview.h"
#include "protocol/temperature.h"
#include "session/indicator.h"
#include "site/sitepage.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

using namespace kx;
using namespace kx::test;

namespace {

struct Heard {
    QAccessible::Event type;
    QObject *object;
    int child;
    QString value; // of a value change
    QString text;  // what the interface reads when the event comes
    QString description;
};

std::vector<Heard> heard;

void listen(QAccessibleEvent *event)
{
    Heard h{event->type(), event->object(), event->child(), {}, {}, {}};
    if (event->type() == QAccessible::TextUpdated)
        h.value = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
    if (event->type() == QAccessible::TextUpdated || event->type() == QAccessible::StateChanged ||
        event->type() == QAccessible::DescriptionChanged) {
        if (QAccessibleInterface *iface = event->accessibleInterface()) {
            h.text = iface->textInterface() ? iface->textInterface()->text(0, -1) : QString();
            h.description = iface->text(QAccessible::Description);
        }
    }
    heard.push_back(h);
}

std::vector<Heard> heardFrom(QObject *object, QAccessible::Event type)
{
    std::vector<Heard> out;
    for (const Heard &h : heard)
        if (h.object == object && h.type == type)
            out.push_back(h);
    return out;
}

// A reply of two readings to a read of channel 1: the words of positions 1 and 2.
QByteArray reply(uint16_t first, uint16_t second)
{
    QByteArray r = QByteArray::fromHex("02 03 04");
    for (uint16_t w : {first, second})
        r.append(char(w >> 8)).append(char(w & 0xFF));
    return withCrc(r);
}

} // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The bridge turns active once it has found the accessibility bus.
        QWidget probe;
        probe.show();
        QTRY_VERIFY2(QAccessible::isActive(),
                     "no active accessibility bridge: run under with-accessibility-bus.sh");
    }
    void init()
    {
        heard.clear();
        m_previous = QAccessible::installUpdateHandler(listen);
    }
    void cleanup()
    {
        QAccessible::installUpdateHandler(m_previous);
        heard.clear();
    }

    void boxesBeforeAndAfterARead()
    {
        Bench b(2, 2);
        b.module->answer = FakeModule::Answer::Never;
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(b.f().valueViews[0]);
        QVERIFY(group);
        QCOMPARE(group->childCount(), 2);
        const auto cells = [&] {
            QStringList l;
            for (int k = 0; k < group->childCount(); ++k) {
                QAccessibleInterface *box = group->child(k);
                [&] {
                    QCOMPARE(box->role(), QAccessible::Cell);
                    QCOMPARE(box->parent(), group);
                    QCOMPARE(group->indexOfChild(box), k);
                    QCOMPARE(group->child(k), box); // made once, then kept
                }();
                l << box->text(QAccessible::Name) + u'|' + box->text(QAccessible::Value) + u'|' +
                         box->text(QAccessible::Description) + (box->state().busy ? "|busy" : "");
            }
            return l;
        };
        QCOMPARE(cells(), (QStringList{"温度组1 1|0|", "温度组1 2|0|"}));
        // While the read waits each box is busy waiting for its reading; once the wait is over
        // with no reply, it says since when.
        QStringList during;
        QTimer::singleShot(100, this, [&] { during = cells(); });
        b.f().cmdDoonce->click();
        QCOMPARE(during, (QStringList{"温度组1 1||等待读数|busy", "温度组1 2||等待读数|busy"}));
        for (const QString &cell : cells())
            QVERIFY2(QRegularExpression(QStringLiteral("^温度组1 [12]\\|\\|读数超时 \\d\\d:\\d\\d:\\d\\d$"))
                         .match(cell)
                         .hasMatch(),
                     qPrintable(cell));
        b.module->send(reply(0x09D0, notConnectedWord));
        QTRY_COMPARE(cells(), (QStringList{"温度组1 1|25.12|", "温度组1 2|未接|"}));
        // A group the grid does not show holds its boxes all the same, unseen.
        QAccessibleInterface *hidden = QAccessible::queryAccessibleInterface(b.f().valueViews[4]);
        QCOMPARE(hidden->childCount(), 2);
        QVERIFY(hidden->child(1)->state().invisible);
        QVERIFY(!group->child(1)->state().invisible);
    }

    void eachReplyIsHeard()
    {
        // Three reads in turn: a listener hears every reading of each, as it is then.
        Bench b(1, 2);
        b.module->answer = FakeModule::Answer::Never;
        ValueGroupView *view = b.f().valueViews[0];
        const struct {
            uint16_t first, second;
            QString a, b;
        } reads[] = {
            {100, 200, "1.00", "2.00"}, {300, 400, "3.00", "4.00"}, {300, notRecognisedWord, "3.00", "未识"}};
        for (const auto &read : reads) {
            b.f().cmdDoonce->click();
            // The clearing: both boxes empty, and waiting for their readings.
            const auto cleared = heardFrom(view, QAccessible::TextUpdated);
            QCOMPARE(int(cleared.size()), 2);
            for (const Heard &h : cleared) {
                QVERIFY(h.value.isEmpty());
                QCOMPARE(h.description, QStringLiteral("等待读数"));
            }
            // Busy while the read waits; when the wait ends with no reply, no longer busy and
            // timed out.
            const auto waited = heardFrom(view, QAccessible::StateChanged);
            QCOMPARE(int(waited.size()), 4);
            QCOMPARE(waited[0].description, QStringLiteral("等待读数"));
            QVERIFY2(waited[3].description.startsWith(QStringLiteral("读数超时 ")),
                     qPrintable(waited[3].description));
            heard.clear();
            b.module->send(reply(read.first, read.second));
            QTRY_COMPARE(int(heardFrom(view, QAccessible::TextUpdated).size()), 2);
            const auto values = heardFrom(view, QAccessible::TextUpdated);
            QCOMPARE(values[0].child, 0);
            QCOMPARE(values[0].value, read.a);
            QCOMPARE(values[0].text, read.a);
            QCOMPARE(values[1].child, 1);
            QCOMPARE(values[1].value, read.b);
            QCOMPARE(values[1].text, read.b);
            // A late reading ends the timed-out state: nothing left to describe.
            QVERIFY(values[0].description.isEmpty());
            QVERIFY(heardFrom(view, QAccessible::StateChanged).empty());
            heard.clear();
        }
    }

    void indicatorSaysWhichPictureIsInFront()
    {
        Bench b(1, 1);
        Indicator *indicator = b.f().Picture2;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(indicator);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("数据采集通讯状态指示"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("已连接"));
        const struct {
            Indicator::Image image;
            const char *name;
            QString meaning;
        } pictures[] = {{Indicator::Image::NotConnected, "imgNotConnected", "未连接"},
                        {Indicator::Image::Yellow, "ImgYellow", "等待应答"},
                        {Indicator::Image::Connected, "imgConnected", "已连接"}};
        for (const auto &picture : pictures) {
            QLabel *label = indicator->findChild<QLabel *>(picture.name);
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), picture.meaning);
            QCOMPARE(label->toolTip(), QStringLiteral("数据采集通讯状态指示"));
            heard.clear();
            b.s().bringToFront(picture.image);
            QCOMPARE(iface->text(QAccessible::Description), picture.meaning);
            if (picture.image != Indicator::Image::Connected) // it was in front already
                QCOMPARE(int(heardFrom(indicator, QAccessible::DescriptionChanged).size()), 1);
        }
        // A frame inside another has a name of its own.
        QCOMPARE(QAccessible::queryAccessibleInterface(b.f().Frame15)->text(QAccessible::Name),
                 QStringLiteral("序列号校对窗口"));
    }

    void clientSelectedWithoutAClick_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("through the accessibility interface") << false;
        QTest::newRow("with the keyboard") << true;
    }
    void clientSelectedWithoutAClick()
    {
        QFETCH(bool, keyboard);
        Bench b(1, 1);
        FakeModule second(b.s().server().serverPort());
        QTRY_COMPARE(b.f().List1->count(), 2);
        QCOMPARE(b.f().List1->currentRow(), 0);
        if (keyboard) {
            b.w->show();
            QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
            b.f().List1->setFocus();
            QTest::keyClick(b.f().List1, Qt::Key_Down);
        } else {
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(b.f().List1);
            QVERIFY(list->tableInterface());
            QVERIFY(list->tableInterface()->selectRow(1));
        }
        QCOMPARE(b.f().List1->selectedItems().size(), 1);
        QCOMPARE(b.f().List1->row(b.f().List1->selectedItems()[0]), 1);
        b.f().cmdDoonce->click();
        QVERIFY(b.dialogs.messages.isEmpty());
        QCOMPARE(second.frames.size(), 1);
        QVERIFY(b.module->frames.isEmpty());
    }

    void busyListAndLogAreToldInFewEvents()
    {
        Bench b(1, 1);
        QObject *log = b.f().txtState;
        QObject *list = b.f().List1;
        QLineEdit *report = b.f().txtRecIP;
        QObject *summary = b.w->sitePage().lblSiteSummary;
        const auto from = [](QObject *w) {
            int n = 0;
            for (const Heard &h : heard)
                n += h.object == w || (qobject_cast<QAbstractScrollArea *>(w) &&
                                       h.object == static_cast<QAbstractScrollArea *>(w)->viewport());
            return n;
        };
        heard.clear();
        // Modules dialling in and hanging up, each one a line in the log and a row in the list.
        for (int i = 0; i < 30; ++i) {
            FakeModule passing(b.s().server().serverPort());
            QTRY_VERIFY(b.f().List1->count() >= 2);
            b.s().appendState(QStringLiteral("line %1\r\n").arg(i));
        }
        QTRY_COMPARE(b.f().List1->count(), 1);
        QTest::qWait(400);
        // Held back and told as one change each four times a second at most, not 30 times over.
        for (QObject *busy : {log, list, static_cast<QObject *>(report), summary}) {
            const int events = from(busy);
            QVERIFY2(events >= 1 && events < 30,
                     qPrintable(busy->objectName() + QStringLiteral(": ") + QString::number(events)));
        }
        // What is told in the end is what the report reads.
        const auto reports = heardFrom(report, QAccessible::TextUpdated);
        QVERIFY(!reports.empty());
        QCOMPARE(reports.back().value, report->text());
        QVERIFY(!heardFrom(summary, QAccessible::NameChanged).empty());
        QVERIFY(!heardFrom(log, QAccessible::TextCaretMoved).empty());
        QVERIFY(heardFrom(log, QAccessible::TextInserted).empty());
        QVERIFY(!heardFrom(list, QAccessible::ObjectReorder).empty());
    }

    // A reader that was told of every row holds an accessible object for each; the toolkit would
    // renumber them all on every row that comes or goes. Once rows change they are let go, and
    // what is asked for afterwards reads the list as it now is.
    void rowsAreLetGoWhenRowsComeAndGo()
    {
        Bench b(1, 1);
        QListWidget *list = b.f().List1;
        for (int i = 0; i < 20; ++i)
            list->addItem(QStringLiteral("127.0.0.1:%1").arg(1000 + i));
        QTest::qWait(400); // the held-back change is told
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(iface->childCount(), 21);
        std::vector<QAccessible::Id> told;
        for (int i = 0; i < iface->childCount(); ++i)
            told.push_back(QAccessible::uniqueId(iface->child(i)));
        delete list->takeItem(5);
        list->addItem(QStringLiteral("127.0.0.1:2000"));
        for (QAccessible::Id id : told)
            QVERIFY(!QAccessible::accessibleInterface(id));
        QCOMPARE(iface->childCount(), 21);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(iface->child(i)->text(QAccessible::Name), list->item(i)->text());
    }

private:
    QAccessible::UpdateHandler m_previous = nullptr;
};

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
