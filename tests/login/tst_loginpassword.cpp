#include "app/loginpassword.h"

#include <QTest>
#include <sodium.h>

using namespace kx;

namespace {

// A real Argon2id hash with costs of our choosing; memory in bytes.
QString hashWithCosts(const QByteArray &password, quint64 passes, size_t memory)
{
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, password.constData(), quint64(password.size()), passes, memory) != 0)
        return {};
    return QString::fromLatin1(out);
}

} // namespace

class tst_LoginPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void matches_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");

        const QString tolvu = hashPassword(QStringLiteral("tolvu"));
        QVERIFY(!tolvu.isEmpty());
        QTest::newRow("clear text, same") << "Secret"
                                          << "Secret" << true;
        QTest::newRow("clear text, other case") << "Secret"
                                                << "secret" << false;
        QTest::newRow("clear text, trailing blank") << "Secret "
                                                    << "Secret" << false;
        QTest::newRow("clear empty, typed empty") << ""
                                                  << "" << true;
        QTest::newRow("clear empty, typed something") << ""
                                                      << "x" << false;
        QTest::newRow("hash, right password") << tolvu << "tolvu" << true;
        QTest::newRow("hash, other case") << tolvu << "Tolvu" << false;
        QTest::newRow("hash, typed empty") << tolvu << "" << false;
        QTest::newRow("hash, typed the hash itself") << tolvu << tolvu << false;
        QTest::newRow("hash of empty, typed empty") << hashPassword(QString()) << "" << true;
        QTest::newRow("hash of CJK password") << hashPassword(QStringLiteral("密码1")) << "密码1" << true;
        QTest::newRow("hash cut short") << tolvu.left(60) << "tolvu" << false;
        QTest::newRow("prefix alone is no clear text") << "$argon2id$"
                                                       << "$argon2id$" << false;
        QTest::newRow("other costs verify") << hashWithCosts("tolvu", 3, 16 * 1024) << "tolvu" << true;
        // Right password, but more passes than a login may spend: refused before any work.
        QTest::newRow("too many passes") << hashWithCosts("tolvu", 17, 8 * 1024) << "tolvu" << false;
        QString bigMemory = tolvu;
        bigMemory.replace(QStringLiteral("m=65536"), QStringLiteral("m=4194304"));
        QTest::newRow("too much memory") << bigMemory << "tolvu" << false;
    }
    void matches()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        QCOMPARE(passwordMatches(stored, typed), match);
    }

    void hashForm()
    {
        const QString a = hashPassword(QStringLiteral("tolvu"));
        const QString b = hashPassword(QStringLiteral("tolvu"));
        QVERIFY(isPasswordHash(a));
        QVERIFY(a.startsWith(QStringLiteral("$argon2id$v=19$")));
        QVERIFY2(a != b, "each hash has its own salt");
        QVERIFY(passwordMatches(a, QStringLiteral("tolvu")) && passwordMatches(b, QStringLiteral("tolvu")));
        // Goes into a quoted settings field: ASCII, no double quote, no line end.
        for (QChar c : a)
            QVERIFY(c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'"');
    }
};

QTEST_GUILESS_MAIN(tst_LoginPassword)
#include "tst_loginpassword.moc"
