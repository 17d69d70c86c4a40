#include "alarms/alarmpage.h"
#include "app/mainwindow.h"
#include "site/patrol.h"
#include "site/sitecontroller.h"
#include "site/sitepage.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QSignalSpy>
#include <QTest>
#include <QtWidgets>

using namespace kx;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QStringList kAddresses{QStringLiteral("127.0.0.1;255.0.0.0"),
                             QStringLiteral("127.0.0.2;255.255.255.255")};

} // namespace

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void firstStartInEmptyDirectory()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        QCOMPARE(readFile(dir.filePath("comm.set")), QByteArray("1,0\r\n"));
        QCOMPARE(readFile(dir.filePath("ModSet.set")), QByteArray("1,1,40,1\r\n"));
        QVERIFY(!QFile::exists(dir.filePath("login.set")));
        QCOMPARE(w.userTable().records, 0);
        QCOMPARE(w.session().settings.sensorsPerChannel, qint16(40));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.form().Combo1->count(), 1);
        QCOMPARE(w.form().Combo1->currentText(), QStringLiteral("127.0.0.2"));
    }

    void moduleSettings_data()
    {
        QTest::addColumn<QByteArray>("modSet");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("sensors");
        QTest::addColumn<QString>("modules");
        QTest::addColumn<QString>("objChnid"); // channel boxes, "1" when channelCount is 1
        QTest::addColumn<QString>("chnId");
        QTest::newRow("one line") << QByteArray("2,4,40,1\r\n") << "2"
                                  << "4"
                                  << "40"
                                  << "1"
                                  << "1"
                                  << "01";
        QTest::newRow("four lines") << QByteArray("2\r\n4\r\n40\r\n1\r\n") << "2"
                                    << "4"
                                    << "40"
                                    << "1"
                                    << "1"
                                    << "01";
        QTest::newRow("one channel") << QByteArray("7,1,20,3\r\n") << "7"
                                     << "1"
                                     << "20"
                                     << "3"
                                     << "1"
                                     << "1";
        QTest::newRow("negative modules") << QByteArray("250,10,160,-5") << "250"
                                          << "10"
                                          << "160"
                                          << "-5"
                                          << "1"
                                          << "01";
    }
    void moduleSettings()
    {
        QFETCH(QByteArray, modSet);
        QTemporaryDir dir;
        writeFile(dir.filePath("ModSet.set"), modSet);
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        const MainForm &f = w.form();
        QVERIFY(dialogs.messages.isEmpty());
        QFETCH(QString, address);
        for (QLineEdit *box : {f.txtStationID, f.txtObjStationID, f.txtSetID[0], f.txtSta, f.txtDoADDress,
                               f.txtInputAddid, f.txtSearchAdd})
            QCOMPARE(box->text(), address);
        QFETCH(QString, channels);
        QFETCH(QString, sensors);
        QFETCH(QString, modules);
        QCOMPARE(f.txtChnnelNum->text(), channels);
        QCOMPARE(f.txtMaxofSensor->text(), sensors);
        QCOMPARE(f.txtDataLength->text(), sensors);
        QCOMPARE(f.txtModuleNum->text(), modules);
        QFETCH(QString, objChnid);
        QFETCH(QString, chnId);
        QCOMPARE(f.txtObjChnid->text(), objChnid);
        QCOMPARE(f.txtChnId->text(), chnId);
        QCOMPARE(readFile(dir.filePath("ModSet.set")), modSet); // read, never rewritten
    }

    void commSettings()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("comm.set"), "3,0\r\n");
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        QCOMPARE(w.session().serialPortNumber, qint16(3));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void malformedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mentions");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sensors");
        QTest::newRow("text for a number")
            << "ModSet.set" << QByteArray("2,abc,40,1\r\n") << "第2个字段" << 1 << 40;
        QTest::newRow("too few fields")
            << "ModSet.set" << QByteArray("3,5\r\n") << "缺少第3个字段" << 5 << 40;
        QTest::newRow("beyond 16 bits")
            << "ModSet.set" << QByteArray("1,2,40,99999\r\n") << "第4个字段" << 2 << 40;
        QTest::newRow("channels above 10")
            << "ModSet.set" << QByteArray("1,12,40,1\r\n") << "超出0到10" << 10 << 40;
        QTest::newRow("sensors above 160")
            << "ModSet.set" << QByteArray("1,2,300,1\r\n") << "超出0到160" << 2 << 160;
        QTest::newRow("negative sensors")
            << "ModSet.set" << QByteArray("1,2,-4,1\r\n") << "超出0到160" << 2 << 0;
        QTest::newRow("empty comm.set") << "comm.set" << QByteArray() << "comm.set" << 1 << 40;
        QTest::newRow("NUL inside a number")
            << "ModSet.set" << QByteArray("2,4\0 0,40,1\r\n", 14) << "第2个字段" << 1 << 40;
        QTest::newRow("letters after a NUL")
            << "ModSet.set" << QByteArray("1,2,10\0abc,1\r\n", 15) << "第3个字段" << 2 << 40;
        // Whole and good in its first line, but over the bound: not read at all.
        QTest::newRow("over 1 MiB") << "ModSet.set"
                                    << QByteArray("2,4,40,1\r\n").leftJustified(1024 * 1024 + 1, ' ')
                                    << "格式有误" << 1 << 40;
        QTest::newRow("comm.set over 1 MiB")
            << "comm.set" << QByteArray("3,0\r\n").leftJustified(1024 * 1024 + 1, '\n') << "格式有误" << 1
            << 40;
    }
    void malformedFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mentions);
        QFETCH(int, channels);
        QFETCH(int, sensors);
        QTemporaryDir dir;
        writeFile(dir.filePath(file), bytes);
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("系统提示"));
        QVERIFY2(dialogs.messages[0].text.contains(file), qPrintable(dialogs.messages[0].text));
        QVERIFY2(dialogs.messages[0].text.contains(mentions), qPrintable(dialogs.messages[0].text));
        QCOMPARE(int(w.session().settings.channelCount), channels);
        QCOMPARE(int(w.session().settings.sensorsPerChannel), sensors);
        QCOMPARE(readFile(dir.filePath(file)), bytes); // left untouched
    }

    // A settings file that is a link is reported, not read, and never written: neither at start-up
    // (a link to nothing is not "missing") nor by "保存设置".
    void settingsFileIsALink_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("ModSet.set") << "ModSet.set" << false;
        QTest::newRow("ModSet.set to nothing") << "ModSet.set" << true;
        QTest::newRow("comm.set") << "comm.set" << false;
        QTest::newRow("login.set") << "login.set" << false;
    }
    void settingsFileIsALink()
    {
        QFETCH(QString, file);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("other-program.conf");
        const QByteArray theirs("\"secret of another program\",7,8,9,10\r\n");
        if (!dangling)
            writeFile(target, theirs);
        QVERIFY(QFile::link(target, dir.filePath(file)));
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("系统提示"));
        const QString text = dialogs.messages[0].text;
        QVERIFY2(text.contains(file) && text.contains(QStringLiteral("符号链接")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
        QCOMPARE(w.session().settings.channelCount, qint16(1));
        QCOMPARE(w.userTable().records, 0);

        if (file == "ModSet.set") {
            dialogs.clear();
            w.form().txtChnnelNum->setText("4");
            QTest::mouseClick(w.form().cmdSaveSet, Qt::LeftButton);
            QCOMPARE(dialogs.messages.size(), 1);
            QVERIFY2(dialogs.messages[0].text.startsWith(QStringLiteral("设备初始设置保存失败")),
                     qPrintable(dialogs.messages[0].text));
        }
        QCOMPARE(readFile(target), dangling ? QByteArray("<missing>") : theirs);
        QVERIFY(QFileInfo(dir.filePath(file)).isSymLink());
    }

    void userTable_data()
    {
        QTest::addColumn<QByteArray>("loginSet");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("reported");
        QTest::newRow("three records")
            << QByteArray("\"a\",\"1\"\r\n\"b\",\"2\"\r\n\"c\",\"3\"\r\n") << 3 << false;
        QTest::newRow("empty file") << QByteArray() << 0 << false;
        QByteArray many;
        for (int i = 0; i < 103; ++i)
            many += "\"u" + QByteArray::number(i) + "\",\"p\"\r\n";
        QTest::newRow("103 records") << many << 101 << true;
        QTest::newRow("over 1 MiB") << QByteArray("\"a\",\"1\"\r\n").leftJustified(1024 * 1024 + 1, ' ') << 0
                                    << true;
        // One Latin-1 byte does not take the other records' UTF-8 with it.
        QTest::newRow("one record in neither encoding")
            << QByteArray("\"a\",\"1\"\r\n\"b\",\"2\"\r\n\"c\xE9\",\"3\"\r\n") << 3 << true;
    }
    void userTable()
    {
        QFETCH(QByteArray, loginSet);
        QFETCH(int, records);
        QFETCH(bool, reported);
        QTemporaryDir dir;
        writeFile(dir.filePath("login.set"), loginSet);
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        const UserTable &t = w.userTable();
        QCOMPARE(t.records, records);
        if (records == 3) {
            QVERIFY(t.userNames[0] == "a" && t.userNames[1] == "b" && t.userNames[2].startsWith(u'c'));
            QCOMPARE(t.userPasswords[2], QStringLiteral("3"));
        }
        for (int i = records; i < kUserTableSize; ++i)
            QVERIFY(t.userNames[size_t(i)].isEmpty() && t.userPasswords[size_t(i)].isEmpty());
        QCOMPARE(dialogs.messages.size(), reported ? 1 : 0);
        if (reported)
            QVERIFY2(dialogs.messages[0].text.contains(QStringLiteral("login.set")),
                     qPrintable(dialogs.messages[0].text));
    }

    void noAddressBesidesLoopback()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), QStringList{"127.0.0.1;255.0.0.0"}, &dialogs});
        QCOMPARE(w.form().Combo1->count(), 0);
        QCOMPARE(w.form().Combo1->currentIndex(), -1);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, kAppTitle);
    }

    // Every named control with its design text, as the operator first sees it.
    void designTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const char *rows[][2] = {
            {"Text2", "10000"},
            {"txtFunID", "3"},
            {"txtStartID", "1"},
            {"txtChannel", "1"},
            {"txtTimerSet_0", "1000"},
            {"txtTimerSet_1", "3000"},
            {"CmdListen", "启动"},
            {"cmdStopSock", "停止"},
            {"lblCounter", "0"},
            {"Check1", "十六进制"},
            {"cmdDoonce", "单次"},
            {"cmdOneM", "循环"},
            {"cmdStopOnce", "停止"},
            {"cmdOnceDo1", "单次"},
            {"CmdReadDataCircle", "循 坏"},
            {"cmdStopCircle", "停止"},
            {"Frame1_1", "TCP/IP"},
            {"Frame1_0", "命令执行状态"},
            {"Frame10", "MODBUS设置"},
            {"Frame5", "单通道操作"},
            {"Frame18", "多通道操作"},
            {"frmView", "状态观察窗"},
            {"cmdClearSn", "清空观察窗"},
            {"Frame4", "传感器序列号自动搜索"},
            {"txtSearchChannel", "1"},
            {"txtSearchNum", "1"},
            {"cmdAutoSearch", "自动搜索"},
            {"Frame9", "写传感器序列号"},
            {"txtSensorReadID", "1"},
            {"cmdAutoInput", "手动读入"},
            {"Frame13", "读传感器序列号"},
            {"TXTsensorID", "20"},
            {"cmdReadSensorID", "读序列号"},
            {"cmdSaveSn", "保存序列号"},
            {"Frame16", "批量导入序列号到设备"},
            {"cmdOpenFile", "从文件导入"},
            {"Frame15", "序列号校对窗口"},
            {"txtSenseSn_0", "40"},
            {"txtSenseSn_7", "0"},
            {"txtObjChannelID", "01"},
            {"txtObjSensorid", "01"},
            {"txtTimer5", "600"},
            {"cmdFirst", "第一个"},
            {"cmdWriteNext", "下一个"},
            {"cmdWriteAllSn", "自动导入"},
            {"cmdStopWrite", "停止导入"},
            {"Frame17", "模块设置"},
            {"cmdSaveSet", "保存设置"},
            {"Frame12", "设备ID修改操作(子功能号0x0B )"},
            {"txtCurrentAdd", "0"},
            {"cmdReadAdd", "读取地址"},
            {"txtSetID_1", "1"},
            {"cmdChangeID", "修改"},
        };
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
    }
    void designTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        QObject *o = w.findChild<QObject *>(name);
        QVERIFY2(o, qPrintable(name));
        QString shown;
        if (auto *e = qobject_cast<QLineEdit *>(o))
            shown = e->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            shown = b->text();
        else if (auto *l = qobject_cast<QLabel *>(o))
            shown = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            shown = g->title();
        QCOMPARE(shown, text);
        if (auto *wdg = qobject_cast<QWidget *>(o);
            wdg && !qobject_cast<QGroupBox *>(o) && !qobject_cast<QLabel *>(o))
            QVERIFY2(!wdg->accessibleName().isEmpty(), qPrintable(name));
    }

    void windowArrangement()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        const MainForm &f = w.form();
        QCOMPARE(w.windowTitle(), QStringLiteral("KX90N网络型多通道温度采集模块"));
        QCOMPARE(f.SSTab2->count(), 8);
        QCOMPARE(f.SSTab2->tabText(0), QStringLiteral("数据查询"));
        QCOMPARE(f.SSTab2->tabText(1), QStringLiteral("传感器设置"));
        QCOMPARE(f.SSTab2->tabText(2), QStringLiteral("仪器设置"));
        QCOMPARE(f.SSTab2->tabText(3), QStringLiteral("历史数据"));
        QCOMPARE(f.SSTab2->tabText(4), QStringLiteral("通信记录"));
        QCOMPARE(f.SSTab2->tabText(5), QStringLiteral("调试验收"));
        QCOMPARE(f.SSTab2->tabText(6), QStringLiteral("站点总览"));
        QCOMPARE(f.SSTab2->tabText(7), QStringLiteral("报警"));
        QCOMPARE(f.SSTab2->currentIndex(), 0);
        QVERIFY(f.Check1->isChecked());
        QVERIFY(f.CmdListen->isEnabled());
        QVERIFY(!f.cmdStopSock->isEnabled());
        QVERIFY(f.txtShowID->isHidden());
        QCOMPARE(f.Picture2->front(), Indicator::Image::Connected);
        for (const char *img : {"imgNotConnected", "ImgYellow", "imgConnected"}) {
            auto *label = w.findChild<QLabel *>(img);
            QVERIFY(label);
            QCOMPARE(label->toolTip(), QStringLiteral("数据采集通讯状态指示"));
        }
        QVERIFY(!f.Timer2->isActive() && !f.Timer7->isActive() && !f.Timer5->isActive());
        // Tab and grid frame follow the screen: tab = screen - 100 x screen - 2000 twips,
        // Frame3 = tab - 100 x page - 1350 twips, the page being the tab less its strip.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const double ppt = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 1440.0;
        QCOMPARE(f.SSTab2->width(), int(std::lround((screen.width() / ppt - 100) * ppt)));
        QCOMPARE(f.SSTab2->height(), int(std::lround((screen.height() / ppt - 2000) * ppt)));
        QVERIFY(qAbs(f.Frame3->width() - (f.SSTab2->width() - 100 * ppt)) <= 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QWidget *page = f.Frame3->parentWidget();
        // The page scrolls inside the tab where the window is smaller than the design.
        const auto *scroll = qobject_cast<QScrollArea *>(f.SSTab2->widget(0));
        QVERIFY(scroll);
        QCOMPARE(page, scroll->widget());
        QVERIFY(scroll->height() < f.SSTab2->height() - f.SSTab2->tabBar()->height() + 1);
        QVERIFY(qAbs(f.Frame3->height() - (scroll->height() - 1350 * ppt)) <= 1);
    }

    // The pages after the first three come into their tabs when first chosen: before that the
    // tab holds no page of that name, after it the page is the tab's, and tabs, captions and
    // the current tab are what the operator chose.
    void laterPagesComeWithTheirTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page");
        QTest::newRow("历史数据") << 3 << "pageHistory";
        QTest::newRow("通信记录") << 4 << "pageTraffic";
        QTest::newRow("调试验收") << 5 << "pageCommissioning";
        QTest::newRow("站点总览") << 6 << "SitePage";
        QTest::newRow("报警") << 7 << "pageAlarms";
    }

    void laterPagesComeWithTheirTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, page);
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        QTabWidget *tabs = w.form().SSTab2;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!tabs->findChild<QWidget *>(page));
        const int pages = tabs->count();
        QSignalSpy changed(tabs, &QTabWidget::currentChanged);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        QCOMPARE(tabs->currentIndex(), tab);
        QCOMPARE(changed.size(), 1);
        QWidget *shown = tabs->currentWidget();
        QCOMPARE(shown->objectName(), page);
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(tabs->count(), pages);
        QCOMPARE(tabs->tabText(tab), QString::fromUtf8(QTest::currentDataTag()));
        // Back and forth again: the same page, no second one.
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(tab);
        QCOMPARE(tabs->currentWidget(), shown);
        QCOMPARE(w.findChildren<QWidget *>(page).size(), 1);
    }

    // A page built on its first show shows what happened before it: the site overview's
    // module that dialled in and the patrol that runs; the alarm page takes its own tab.
    void laterPagesShowWhatCameBefore()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), kAddresses, &dialogs});
        QTabWidget *tabs = w.form().SSTab2;
        QVERIFY(w.session().server().listen(QStringLiteral("127.0.0.1"), 0));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, w.session().server().serverPort());
        QTRY_COMPARE(w.site().model().rowCount(), 1);
        w.site().patrol().start();
        QVERIFY(!tabs->findChild<QWidget *>(QStringLiteral("SitePage")));
        QVERIFY(!tabs->findChild<QWidget *>(QStringLiteral("pageAlarms")));

        SitePage &site = w.sitePage();
        QCOMPARE(site.tblSite->model(), &w.site().model());
        QVERIFY(site.lblSiteSummary->text().startsWith(QStringLiteral("模块 1，")));
        QVERIFY(!site.cmdStartPatrol->isEnabled());
        QVERIFY(site.cmdStopPatrol->isEnabled());
        site.cmdStopPatrol->click();
        QVERIFY(!w.site().patrol().isRunning());
        QVERIFY(site.cmdStartPatrol->isEnabled());
        QCOMPARE(&w.sitePage(), &site);

        AlarmPage &alarms = w.alarmPage();
        QCOMPARE(tabs->indexOf(&alarms), tabs->count() - 1);
        QCOMPARE(tabs->tabText(tabs->indexOf(&alarms)), kAlarmPageCaption);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void shutdownClosesTheServer()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto *w = new MainWindow({dir.path(), kAddresses, &dialogs});
        QVERIFY(w->session().server().listen(QStringLiteral("127.0.0.1"), 0));
        const quint16 port = w->session().server().serverPort();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE(w->form().List1->count(), 1);
        w->close();
        QVERIFY(!w->session().server().isListening());
        QCOMPARE(w->form().List1->count(), 0);
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
        delete w;
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!late.waitForConnected(2000));
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
