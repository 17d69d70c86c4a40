// The address row of the configuration page in either language: the two boxes stand in the
// sentence's gap and behind it, wherever the words around them end.

#include "config/configpage.h"
#include "session/mainform.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>
#include <QtWidgets>

#include <memory>

using namespace kx;

namespace {

class RowTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "kx::ConfigPage") == 0 &&
            QString::fromUtf8(source) == QStringLiteral("将地址      改为"))
            return QStringLiteral("Change address      to");
        return {};
    }
};

} // namespace

class tst_ConfigPage : public QObject {
    Q_OBJECT
private slots:
    void addressRowBoxes_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("Chinese") << false << QStringLiteral("将地址") << QStringLiteral("将地址      改为");
        QTest::newRow("English") << true << QStringLiteral("Change address")
                                 << QStringLiteral("Change address      to");
    }
    void addressRowBoxes()
    {
        QFETCH(bool, english);
        QFETCH(QString, before);
        QFETCH(QString, sentence);
        RowTranslator translator;
        if (english)
            QCoreApplication::installTranslator(&translator);
        MainForm f;
        std::unique_ptr<QWidget> page(buildConfigPage(f));
        QCoreApplication::removeTranslator(&translator);
        QLabel *row = nullptr;
        for (QLabel *l : f.Frame12->findChildren<QLabel *>())
            if (l->text() == sentence)
                row = l;
        QVERIFY(row);
        const QFontMetrics m = row->fontMetrics();
        // The first box starts behind the words before the gap, the second behind the first.
        QVERIFY2(f.txtSetID[0]->x() >= row->x() + m.horizontalAdvance(before),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(f.txtSetID[0]->x())
                                .arg(row->x() + m.horizontalAdvance(before))));
        QVERIFY(f.txtSetID[1]->x() > f.txtSetID[0]->geometry().right());
        QVERIFY(f.cmdChangeID->x() > f.txtSetID[1]->geometry().right());
        // The second box leaves room for the words behind the gap.
        const int gapEnd = row->x() + m.horizontalAdvance(before) + (f.txtSetID[0]->width());
        QVERIFY(f.txtSetID[1]->x() >=
                gapEnd + m.horizontalAdvance(sentence.section(QStringLiteral("      "), 1)));
    }
};

QTEST_MAIN(tst_ConfigPage)
#include "tst_configpage.moc"
