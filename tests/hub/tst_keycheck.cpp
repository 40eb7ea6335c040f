#include "HubTestSupport.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "base/TimeScale.h"
#include "hub/client/HubClient.h"
#include "hub/client/VendorAPI.h"

#include <QTest>

// The AI-key check: OAuth-style tokens judged here, keys tried against the stand-in vendor.
class KeyCheckTest : public QObject {
    Q_OBJECT

    StandinHub vendor;

    static QString checked(const QString &key)
    {
        auto outcome = runTask(HubClient::checkAPIKey(key));
        if (!outcome.finished)
            return QStringLiteral("(unfinished)");
        if (outcome.error)
            return QStringLiteral("(threw)");
        const std::optional<HubClient::Failure> &failure = *outcome.value;
        return failure ? failure->message() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The 15 s time-out becomes 3 s.
        TimeScale::setFactor(0.2);
        QVERIFY(vendor.start());
        VendorAPI::setAddressForTests(vendor.url());
    }

    void init()
    {
        vendor.clearAnswers();
        vendor.clearRequests();
    }

    void oauthTokensAreJudgedHere_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("failure");
        const QString incomplete = QStringLiteral("That token looks incomplete. Copy it again.");
        const QString prefix = QStringLiteral("sk-ant-oat");
        QTest::newRow("40 characters") << prefix + QString(30, u'A') << "";
        QTest::newRow("dashes and underscores") << prefix + QStringLiteral("01-abc_DEF-") + QString(19, u'9') << "";
        QTest::newRow("letters of any script") << prefix + QString(30, QChar(0x00e9)) << "";
        QTest::newRow("long") << prefix + QString(200, u'z') << "";
        QTest::newRow("39 characters") << prefix + QString(29, u'A') << incomplete;
        QTest::newRow("a space") << prefix + QString(15, u'A') + u' ' + QString(14, u'A') << incomplete;
        QTest::newRow("a dot") << prefix + QString(15, u'A') + u'.' + QString(14, u'A') << incomplete;
        QTest::newRow("a line break at the end") << prefix + QString(30, u'A') + u'\n' << incomplete;
        QTest::newRow("prefix alone") << prefix << incomplete;
    }

    void oauthTokensAreJudgedHere()
    {
        QFETCH(QString, token);
        QFETCH(QString, failure);
        QCOMPARE(checked(token), failure);
        QVERIFY(vendor.requests().isEmpty());
    }

    void keysAreTriedAgainstTheVendor_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure");
        const QString unreachable = QStringLiteral("Cannot check the key right now. Is the internet connected?");
        QTest::newRow("accepted") << StandinHub::validKey() << QJsonObject() << "";
        QTest::newRow("200 with any body") << "sk-ant-x" << QJsonObject{{"status", 200}, {"body", "not json"}} << "";
        QTest::newRow("unknown key") << "sk-ant-api03-nobody" << QJsonObject()
                                     << "This key was not accepted. Copy it again from the console.";
        QTest::newRow("forbidden key") << StandinHub::forbiddenKey() << QJsonObject()
                                       << "This key is not allowed to use the API (check the workspace).";
        QTest::newRow("429") << StandinHub::validKey() << QJsonObject{{"status", 429}}
                             << "The key check answered 429. Try again in a minute.";
        QTest::newRow("500 page") << StandinHub::validKey() << QJsonObject{{"status", 500}, {"body", "<html/>"}}
                                  << "The key check answered 500. Try again in a minute.";
        QTest::newRow("dropped") << StandinHub::validKey() << QJsonObject{{"drop", true}} << unreachable;
        QTest::newRow("slower than 15 s") << StandinHub::validKey() << QJsonObject{{"delay", 18}} << unreachable;
        QTest::newRow("not an OAuth token")
            << "sk-ant-oa" + QString(40, u'x') << QJsonObject() << "This key was not accepted. Copy it again from the console.";
    }

    void keysAreTriedAgainstTheVendor()
    {
        QFETCH(QString, key);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);
        if (!answer.isEmpty())
            vendor.setAnswer(QStringLiteral("GET /v1/models"), answer);
        QCOMPARE(checked(key), failure);
        QVERIFY(!vendor.requests(QStringLiteral("GET /v1/models")).isEmpty());
    }

    void requestCarriesTheKeyOnly()
    {
        QCOMPARE(checked(StandinHub::validKey()), QString());
        const auto sent = vendor.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QStringLiteral("GET"));
        QCOMPARE(sent[0].path, QStringLiteral("/v1/models"));
        QCOMPARE(sent[0].query, QStringLiteral("limit=1"));
        QCOMPARE(sent[0].header("x-api-key"), StandinHub::validKey());
        QCOMPARE(sent[0].header("anthropic-version"), QStringLiteral("2023-06-01"));
        QVERIFY(!sent[0].hasHeader("Authorization"));
        QVERIFY(!sent[0].hasHeader("X-VL-Billing-Types"));
    }

    void keyIsNotSentToAnotherOrigin()
    {
        vendor.setAnswer(QStringLiteral("GET /v1/models"),
                         {{"redirect", QStringLiteral("http://localhost:%1/collect").arg(vendor.port())}});
        QCOMPARE(checked(StandinHub::validKey()), QStringLiteral("The key check answered 302. Try again in a minute."));
        QVERIFY(vendor.requests(QStringLiteral("GET /collect")).isEmpty());
    }

    void unreachableVendor()
    {
        VendorAPI::setAddressForTests(QUrl(QStringLiteral("http://127.0.0.1:1")));
        const QString failure = checked(StandinHub::validKey());
        VendorAPI::setAddressForTests(vendor.url());
        QCOMPARE(failure, QStringLiteral("Cannot check the key right now. Is the internet connected?"));
    }

    void vendorIsAnthropicUnlessATestSaysOtherwise()
    {
        VendorAPI::setAddressForTests({});
        const QUrl address = VendorAPI::address();
        VendorAPI::setAddressForTests(vendor.url());
        QCOMPARE(address, QUrl(QStringLiteral("https://api.anthropic.com")));
    }
};

VORLUNE_TEST_MAIN(KeyCheckTest)
#include "tst_keycheck.moc"
