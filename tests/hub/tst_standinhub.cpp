#include "HubTestSupport.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "hub/client/HubClient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>
#include <QTest>

// The stand-in hub's test controls that are more than a fixed answer: answer sequences, answers
// lost after the route ran, pages completed later without a browser, state patched and reset
// while it runs, and its seeded history.
class StandinHubTest : public QObject {
    Q_OBJECT

    StandinHub hub;
    const QString token = StandinHub::seededToken();
    const QString billingRoute = QStringLiteral("GET /api/vl/billing");

    // The balance the hub reports, or what went wrong ("Failure: …").
    QString balance()
    {
        const TaskOutcome<Hub::Billing> outcome = runTask(HubClient::billing(token));
        if (outcome.error)
            return describe(outcome.error).kind + QStringLiteral(": ") + describe(outcome.error).text;
        return QString::number(outcome.value->balanceUSD);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(hub.start()); }

    void init()
    {
        hub.useAsHub();
        hub.clearAnswers();
        QVERIFY(hub.resetState());
        hub.clearRequests();
    }

    void sequenceAnswersInOrderThenRepeatsTheLast()
    {
        const QJsonObject failing{{"status", 500}, {"json", QJsonObject{{"detail", "down"}}}};
        const QJsonObject other{{"status", 200}, {"json", QJsonObject{{"balance_usd", 1}}}};
        // An entry without a status runs the route as usual.
        hub.setAnswerSequence(billingRoute, QJsonArray{failing, QJsonObject(), other});
        QCOMPARE(balance(), QStringLiteral("Failure: down"));
        QCOMPARE(balance(), QStringLiteral("12.5"));
        QCOMPARE(balance(), QStringLiteral("1"));
        QCOMPARE(balance(), QStringLiteral("1"));
        // A sequence set again starts from its first answer; clearing ends it.
        hub.setAnswerSequence(billingRoute, QJsonArray{failing, other});
        QCOMPARE(balance(), QStringLiteral("Failure: down"));
        hub.clearAnswers();
        QCOMPARE(balance(), QStringLiteral("12.5"));
    }

    void sequenceTakesPrecedenceOverAnAnswer()
    {
        hub.setAnswer(billingRoute, {{"status", 500}});
        hub.setAnswerSequence(billingRoute, QJsonArray{QJsonObject()});
        QCOMPARE(balance(), QStringLiteral("12.5"));
        QCOMPARE(hub.requests(billingRoute).size(), 1);
    }

    // The top-up is charged and kept; only its answer is lost, and the same id gets it later.
    void answerDroppedAfterTheRouteRan()
    {
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"card", QJsonObject{{"brand", "visa"}, {"last4", "4242"}}}}}}));
        hub.setAnswerSequence(QStringLiteral("POST /api/vl/topup"),
                              QJsonArray{QJsonObject{{"drop_after", true}}, QJsonObject()});
        const Thrown lost = thrownBy(HubClient::topUp(10, QStringLiteral("id-1"), token));
        QCOMPARE(lost.kind, QStringLiteral("Failure"));
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/topup")).size(), 1);
        QCOMPARE(hub.state().value("billing").toObject().value("paid_hours").toDouble(), 4.5);
        HUB_VALUE(again, HubClient::topUp(10, QStringLiteral("id-1"), token));
        QCOMPARE(again, Hub::TopUpResult::paid(QStringLiteral("Payment made: 2 hours were added.")));
        QCOMPARE(hub.state().value("billing").toObject().value("paid_hours").toDouble(), 4.5);
    }

    void pageCompletedLaterWithoutABrowser_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QJsonObject>("billing");
        QTest::addColumn<QString>("paidHours");
        QTest::newRow("payment page") << "POST /api/vl/checkout" << QJsonObject() << "4.5";
        QTest::newRow("card page") << "POST /api/vl/card/setup" << QJsonObject() << "2.5";
        QTest::newRow("bank confirmation")
            << "POST /api/vl/topup"
            << QJsonObject{{"card_behaviour", "requires_action"}, {"card", QJsonObject{{"brand", "visa"}, {"last4", "1111"}}}}
            << "4.5";
    }
    void pageCompletedLaterWithoutABrowser()
    {
        QFETCH(QString, route);
        QFETCH(QJsonObject, billing);
        QFETCH(QString, paidHours);
        if (!billing.isEmpty())
            QVERIFY(hub.patchState({{"billing", billing}}));
        const QJsonValue before = hub.state().value("billing");
        hub.setAnswer(route, {{"complete_after", 0.3}});
        if (route.endsWith(QLatin1String("checkout"))) {
            HUB_VALUE(page, HubClient::checkout(10, true, token));
            QVERIFY(page.path().startsWith(QStringLiteral("/standin/pay/")));
        } else if (route.endsWith(QLatin1String("setup"))) {
            HUB_VALUE(page, HubClient::cardSetup(token));
            QVERIFY(page.path().startsWith(QStringLiteral("/standin/card/")));
        } else {
            HUB_VALUE(result, HubClient::topUp(10, QStringLiteral("id-2"), token));
            QCOMPARE(result.kind, Hub::TopUpResult::Kind::confirm);
        }
        QTRY_VERIFY_WITH_TIMEOUT(hub.state().value("billing") != before, 20000);
        const QJsonObject after = hub.state().value("billing").toObject();
        QCOMPARE(QString::number(after.value("paid_hours").toDouble()), paidHours);
        QVERIFY(after.value("card").isObject());
        // No page was visited: the stand-in completed it by itself.
        for (const StandinRequest &request : hub.requests())
            QVERIFY2(request.method != u"GET" || !request.path.startsWith(QStringLiteral("/standin/")),
                     qPrintable(request.path));
    }

    void stateIsPatchedAndReset()
    {
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"balance_usd", 3}}}, {"billing_mode", "internal"}}));
        HUB_VALUE(patched, HubClient::billing(token));
        QCOMPARE(patched.balanceUSD, 3.0);
        QCOMPARE(patched.mode, Hub::BillingMode::internal);
        // Patching one field keeps its neighbours.
        QCOMPARE(patched.bundles.size(), 3);
        QVERIFY(hub.resetState());
        HUB_VALUE(reset, HubClient::billing(token));
        QCOMPARE(reset.balanceUSD, 12.5);
        QCOMPARE(reset.mode, Hub::BillingMode::credits);
    }

    // Every charge kind the console names, one it does not, and meetings of every cost.
    void seededHistory()
    {
        HUB_VALUE(usage, HubClient::usage(token));
        QSet<QString> kinds;
        for (const Hub::Charge &charge : usage.charges)
            kinds.insert(charge.kindName);
        QCOMPARE(kinds, (QSet<QString>{"checkout", "top_up", "manual_credit", "free_hours", "refund", "gift_card"}));
        bool ownKey = false, included = false, noSpeech = false, unknownLanguage = false, noLanguage = false;
        for (const Hub::Meeting &meeting : usage.meetings) {
            ownKey |= meeting.billing == Hub::BillingMode::ownKey;
            included |= meeting.billing == Hub::BillingMode::internal;
            noSpeech |= meeting.languageHours == 0 && !meeting.languages.isEmpty();
            unknownLanguage |= meeting.languages.contains(QStringLiteral("xx"));
            noLanguage |= meeting.languages.isEmpty();
        }
        QVERIFY(ownKey && included && noSpeech && unknownLanguage && noLanguage);
    }
};

VORLUNE_TEST_MAIN(StandinHubTest)
#include "tst_standinhub.moc"
