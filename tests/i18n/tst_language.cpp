// Which language the window speaks, and that the English catalogue is built in and answers.

#include "i18n/language.h"

#include <QCoreApplication>
#include <QTest>

using kx::Language;

class tst_language : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void englishCatalogueAnswers();
};

void tst_language::choice_data()
{
    QTest::addColumn<QString>("setting"); // "-": no such setting
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("invalid");
    const QStringList en{QStringLiteral("en-US"), QStringLiteral("en")};
    const QStringList zh{QStringLiteral("zh-CN"), QStringLiteral("zh")};
    QTest::newRow("system English") << "-" << en << true << false;
    QTest::newRow("system Chinese") << "-" << zh << false << false;
    QTest::newRow("C locale: the texts as written") << "-" << QStringList{QStringLiteral("C")} << false << false;
    QTest::newRow("no preference at all") << "-" << QStringList{} << false << false;
    QTest::newRow("German, then English") << "-" << QStringList{QStringLiteral("de-DE"), QStringLiteral("de"), QStringLiteral("en")} << true << false;
    QTest::newRow("German only") << "-" << QStringList{QStringLiteral("de-DE")} << false << false;
    QTest::newRow("Taiwan is Chinese") << "-" << QStringList{QStringLiteral("zh-TW"), QStringLiteral("en")} << false << false;
    QTest::newRow("setting en wins over Chinese system") << "en" << zh << true << false;
    QTest::newRow("setting zh_CN wins over English system") << "zh_CN" << en << false << false;
    QTest::newRow("setting in other spellings") << " EN_gb " << zh << true << false;
    QTest::newRow("setting zh-CN") << "zh-CN" << en << false << false;
    QTest::newRow("empty setting follows the system") << "" << en << true << false;
    QTest::newRow("unknown setting: system decides, reported") << "fr" << en << true << true;
    QTest::newRow("unknown setting, Chinese system") << "english" << zh << false << true;
}

void tst_language::choice()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, preferred);
    QFETCH(bool, english);
    QFETCH(bool, invalid);
    const std::optional<QString> value = setting == QLatin1String("-") ? std::nullopt : std::optional(setting);
    const kx::LanguageChoice choice = kx::chooseLanguage(value, preferred);
    QCOMPARE(choice.language == Language::English, english);
    QCOMPARE(choice.settingInvalid, invalid);
}

void tst_language::englishCatalogueAnswers()
{
    const QString before = QCoreApplication::translate("kx::main", "系统提示");
    QCOMPARE(before, QStringLiteral("系统提示"));
    QVERIFY(kx::installLanguage(QCoreApplication::instance(), Language::English));
    QCOMPARE(QCoreApplication::translate("kx::main", "系统提示"), QStringLiteral("System message"));
    QCOMPARE(kx::languageCode(Language::English), QStringLiteral("en"));
    QCOMPARE(kx::languageCode(Language::Chinese), QStringLiteral("zh_CN"));
}

QTEST_GUILESS_MAIN(tst_language)
#include "tst_language.moc"
