#include "HubTestSupport.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "base/TimeScale.h"
#include "hub/client/HubClient.h"

#include <QJsonArray>
#include <QSettings>
#include <QTest>

// The two request forms, the probe, transport failures and redirects, against the stand-in hub.
class HubTransportTest : public QObject {
    Q_OBJECT

    StandinHub hub;
    const QString token = StandinHub::seededToken();

    static void setHubURL(const QString &url)
    {
        QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).setValue(QStringLiteral("HubURL"), url);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The requests' 30 s keep the floor of limits on another process (20 s), the probe's 8 s stay.
        TimeScale::setFactor(0.2);
        QVERIFY(hub.start());
    }

    void init()
    {
        hub.useAsHub();
        hub.clearAnswers();
        hub.clearRequests();
    }

    void getCarriesTokenAndBillingKinds()
    {
        HUB_VALUE(billing, HubClient::billing(token));
        QCOMPARE(billing.balanceUSD, 12.5);
        const auto sent = hub.requests(QStringLiteral("GET /api/vl/billing"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + token);
        QCOMPARE(sent[0].header(QStringLiteral("X-VL-Billing-Types")), QStringLiteral("credits,own_key,internal"));
        QVERIFY(sent[0].body.isEmpty());
    }

    void postSendsCompactJsonWithToken()
    {
        HUB_VALUE(slug, HubClient::changeSlug(QStringLiteral("riverside-ward"), token));
        QCOMPARE(slug, QStringLiteral("riverside-ward"));
        const auto sent = hub.requests(QStringLiteral("POST /api/vl/slug"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
        QCOMPARE(sent[0].header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + token);
        QCOMPARE(sent[0].header(QStringLiteral("X-VL-Billing-Types")), QStringLiteral("credits,own_key,internal"));
        QCOMPARE(sent[0].body, QByteArray(R"({"slug":"riverside-ward"})"));
    }

    void signInRequestsCarryNoToken()
    {
        HUB_VALUE(confirmation, HubClient::emailCode(QStringLiteral("clerk@riverside.example")));
        QVERIFY(!confirmation.isEmpty());
        const QString code = hub.mailedCode(QStringLiteral("clerk@riverside.example"));
        HUB_VALUE(joined, HubClient::pair(code, QStringLiteral("Hall computer")));
        QVERIFY(!joined.token.isEmpty());
        for (const QString &route : {QStringLiteral("POST /api/vl/email-code"), QStringLiteral("POST /api/vl/pair")}) {
            const auto sent = hub.requests(route);
            QCOMPARE(sent.size(), 1);
            QVERIFY2(!sent[0].hasHeader(QStringLiteral("Authorization")), qPrintable(route));
            QCOMPARE(sent[0].header(QStringLiteral("X-VL-Billing-Types")), QStringLiteral("credits,own_key,internal"));
            QCOMPARE(sent[0].header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
        }
        QCOMPARE(
            hub.requests(QStringLiteral("POST /api/vl/pair"))[0].json.toObject(),
            (QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("device_name"), QStringLiteral("Hall computer")}}));
    }

    void probeSendsNoHeadersOfItsOwn()
    {
        HUB_VALUE(reachable, HubClient::reachable());
        QVERIFY(reachable);
        const auto sent = hub.requests(QStringLiteral("GET /health"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent[0].hasHeader(QStringLiteral("Authorization")));
        QVERIFY(!sent[0].hasHeader(QStringLiteral("X-VL-Billing-Types")));
    }

    void probe_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("200") << QJsonObject() << true;
        QTest::newRow("200 with any body") << QJsonObject{{"status", 200}, {"body", "<html>up</html>"}} << true;
        QTest::newRow("204") << QJsonObject{{"status", 204}} << false;
        QTest::newRow("500") << QJsonObject{{"status", 500}, {"json", QJsonObject{{"status", "ok"}}}} << false;
        QTest::newRow("bare 404") << QJsonObject{{"status", 404}} << false;
        QTest::newRow("dropped") << QJsonObject{{"drop", true}} << false;
        QTest::newRow("slower than 8 s") << QJsonObject{{"delay", 10}} << false;
    }

    void probe()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, reachable);
        if (!answer.isEmpty())
            hub.setAnswer(QStringLiteral("GET /health"), answer);
        HUB_VALUE(result, HubClient::reachable());
        QCOMPARE(result, reachable);
    }

    // The probe carries no token: it follows a redirect to another origin, and the answer there counts.
    void probeFollowsRedirectsElsewhere_data()
    {
        QTest::addColumn<QJsonObject>("answerThere");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("200 there") << QJsonObject{{"status", 200}, {"body", "up"}} << true;
        QTest::newRow("503 there") << QJsonObject{{"status", 503}} << false;
    }
    void probeFollowsRedirectsElsewhere()
    {
        QFETCH(QJsonObject, answerThere);
        QFETCH(bool, reachable);
        // Same server, other origin: "localhost" is not "127.0.0.1".
        hub.setAnswer(QStringLiteral("GET /health"),
                      {{"redirect", QStringLiteral("http://localhost:%1/status/up").arg(hub.port())}});
        hub.setAnswer(QStringLiteral("GET /status/up"), answerThere);
        HUB_VALUE(result, HubClient::reachable());
        QCOMPARE(result, reachable);
        QCOMPARE(hub.requests(QStringLiteral("GET /status/up")).size(), 1);
    }

    // A proxy's or server's 407 is an answer, read by the status rules, not a lost connection.
    void proxyAuthenticationIsAnAnswer()
    {
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"),
                      {{"status", 407}, {"json", QJsonObject{{"detail", "Proxy sign-in needed."}}}});
        const Thrown thrown = thrownBy(HubClient::billing(token));
        QCOMPARE(thrown.kind, QStringLiteral("Failure"));
        QCOMPARE(thrown.text, QStringLiteral("Proxy sign-in needed."));
    }

    void probeOfAClosedPort()
    {
        setHubURL(QStringLiteral("http://127.0.0.1:1"));
        HUB_VALUE(result, HubClient::reachable());
        QVERIFY(!result);
    }

    void transportFailure_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("dropped connection") << QJsonObject{{"drop", true}};
        QTest::newRow("slower than 30 s, never less than 20 s") << QJsonObject{{"delay", 24}};
        QTest::newRow("cut off half-way")
            << QJsonObject{{"status", 200}, {"json", QJsonObject{{"balance_usd", 3}}}, {"truncate", true}};
    }

    void transportFailure()
    {
        QFETCH(QJsonObject, answer);
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), answer);
        const Thrown thrown = thrownBy(HubClient::billing(token));
        QCOMPARE(thrown.kind, QStringLiteral("Failure"));
        QCOMPARE(thrown.text, QStringLiteral("Cannot reach 127.0.0.1. Is the internet connected?"));
    }

    // A request that changes something leaves the console at most once: a hub that carried it out
    // and closed the kept-alive connection before any byte of its answer gets it once, and the
    // outcome is not known. The same close makes the network layer send a read again, which a read
    // may be (and which shows that the close is the one that would repeat a change).
    void aChangeLeavesAtMostOnce()
    {
        // Each request goes on the connection the one before kept alive.
        HUB_VALUE(slug, HubClient::changeSlug(QStringLiteral("riverside-west"), token));
        QCOMPARE(slug, QStringLiteral("riverside-west"));
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), {{"close_before_answer", true}});
        const Thrown thrown = thrownBy(HubClient::changeSlug(QStringLiteral("riverside-east"), token));
        QCOMPARE(thrown.kind, QStringLiteral("Failure"));
        QCOMPARE(thrown.text, QStringLiteral("Cannot reach 127.0.0.1. Is the internet connected?"));
        QVERIFY(thrown.unknown);
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/slug")).size(), 2);

        HUB_VALUE(billing, HubClient::billing(token));
        QCOMPARE(billing.balanceUSD, 12.5);
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), {{"close_before_answer", true}});
        QCOMPARE(thrownBy(HubClient::billing(token)).kind, QStringLiteral("Failure"));
        QVERIFY(hub.requests(QStringLiteral("GET /api/vl/billing")).size() > 2);
    }

    void closedPortNamesTheHubsHost()
    {
        setHubURL(QStringLiteral("http://localhost:1/"));
        const Thrown thrown = thrownBy(HubClient::changeSlug(QStringLiteral("x"), token));
        QCOMPARE(thrown.kind, QStringLiteral("Failure"));
        QCOMPARE(thrown.text, QStringLiteral("Cannot reach localhost. Is the internet connected?"));
    }

    void basePathStaysInFront()
    {
        setHubURL(hub.url().toString() + QStringLiteral("/prefix//"));
        const Thrown thrown = thrownBy(HubClient::billing(token));
        // The stand-in has no such route: the framework's own 404.
        QCOMPARE(thrown.kind, QStringLiteral("NotAvailable"));
        QCOMPARE(hub.requests(QStringLiteral("GET /prefix/api/vl/billing")).size(), 1);
    }

    void answersAreReadLeniently_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("fields of the wrong type") << QJsonObject{{"status", 200},
                                                                 {"json",
                                                                  QJsonObject{{"billing", 5},
                                                                              {"balance_usd", "12"},
                                                                              {"can_buy", 1},
                                                                              {"out_of_credit", "true"},
                                                                              {"bundles", "many"},
                                                                              {"buy_usd", QJsonArray{10, "25"}},
                                                                              {"card", "visa"},
                                                                              {"auto_topup", QJsonArray{}},
                                                                              {"message", QJsonObject{}}}}};
        QTest::newRow("an empty object") << QJsonObject{{"status", 200}, {"json", QJsonObject()}};
    }

    void answersAreReadLeniently()
    {
        QFETCH(QJsonObject, answer);
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), answer);
        HUB_VALUE(billing, HubClient::billing(token));
        QCOMPARE(billing, Hub::Billing());
    }

    void redirectToAnotherOriginIsNotFollowed()
    {
        // Same server, other origin: "localhost" is not "127.0.0.1".
        const QString elsewhere = QStringLiteral("http://localhost:%1/stolen").arg(hub.port());
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), {{"redirect", elsewhere}});
        const Thrown thrown = thrownBy(HubClient::billing(token));
        QCOMPARE(thrown.kind, QStringLiteral("Failure"));
        QCOMPARE(thrown.text, QStringLiteral("Server error 302."));
        QCOMPARE(hub.requests(QStringLiteral("GET /stolen")).size(), 0);
        QCOMPARE(hub.requests().size(), 1);
    }

    void redirectWithinTheHubIsFollowed()
    {
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), {{"redirect", hub.url().toString() + QStringLiteral("/moved")}});
        hub.setAnswer(QStringLiteral("GET /moved"), {{"status", 200}, {"json", QJsonObject{{"balance_usd", 7}}}});
        HUB_VALUE(billing, HubClient::billing(token));
        QCOMPARE(billing.balanceUSD, 7.0);
        QCOMPARE(hub.requests(QStringLiteral("GET /moved")).size(), 1);
    }
};

VORLUNE_TEST_MAIN(HubTransportTest)
#include "tst_hubtransport.moc"
