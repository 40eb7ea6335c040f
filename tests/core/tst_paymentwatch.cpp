#include "ModelTesting.h"
#include "ModelWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "core/HubAccount.h"
#include "hub/client/Keychain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

using namespace ModelTesting;

namespace {
const QString billingRoute = QStringLiteral("GET /api/vl/billing");
const QString usageRoute = QStringLiteral("GET /api/vl/usage");

// The watch's reads after its start, in seconds, before the time scale.
const QList<double> pollOffsets{2, 5, 10, 15, 25, 40, 60, 90, 120};
constexpr double factor = 0.1;

double now()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// Long enough for the watch to have read again had it still been running.
void quietSpell()
{
    QTest::qWait(int(30 * 1000 * factor * 1.5));
}
}

// The payment watch of the congregation's account against the stand-in hub, on the scaled clock:
// its schedule of billing reads, and the three ways it ends (a change of billing, being stopped, a
// sign-out) besides the end of its schedule.
class TestPaymentWatch : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<ModelRig> rig;

    HubAccount *account() const { return rig->model().hubAccount(); }

    // The requests to a route made after a moment (seconds since 1970).
    qsizetype requestsAfter(const QString &route, double after) const
    {
        qsizetype found = 0;
        for (const StandinRequest &request : hub.requests(route))
            found += request.time >= after ? 1 : 0;
        return found;
    }

    // The hub's billing answer as it stands, to build one that differs from it in one field.
    QJsonObject billingAnswer() const { return hub.answerToSeeded(QStringLiteral("/api/vl/billing")); }

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, factor); }

    void init()
    {
        QVERIFY(hub.resetState());
        ModelWorld::fresh(hub);
        storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        setUpProfile();
        rig = std::make_unique<ModelRig>();
        QCOMPARE(outcomeOf(account()->refreshBilling()), true);
    }

    void cleanup() { rig.reset(); }

    // Billing that never changes: nine reads, each no earlier than its offset, then silence.
    void readsNineTimesThenStops()
    {
        const double start = now();
        account()->watchPayments();
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(billingRoute, start), 9, 60000);
        const QList<StandinRequest> polls = hub.requests(billingRoute).mid(hub.requests(billingRoute).size() - 9);
        for (qsizetype i = 0; i < polls.size(); ++i)
            QVERIFY2(polls.at(i).time - start >= pollOffsets.at(i) * factor - 0.02,
                     qPrintable(QStringLiteral("read %1 at %2 s").arg(i + 1).arg(polls.at(i).time - start)));
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, start), 9);
        QCOMPARE(requestsAfter(usageRoute, start), 0);
    }

    // A change in the out-of-credit message alone ends the watch at that read, with one more load
    // of billing and the history.
    void stopsAtTheFirstChange()
    {
        QJsonObject changed = billingAnswer();
        changed.insert(QStringLiteral("message"), QStringLiteral("Something new."));
        hub.setAnswerSequence(billingRoute,
                              QJsonArray{QJsonObject(), QJsonObject(), QJsonObject{{"status", 200}, {"json", changed}}});
        const double start = now();
        account()->watchPayments();
        // Three reads, then the load's own billing and history requests.
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(usageRoute, start), 1, 30000);
        QCOMPARE(requestsAfter(billingRoute, start), 4);
        QCOMPARE(account()->billing()->message, QStringLiteral("Something new."));
        QTRY_COMPARE(account()->historyRead(), HubAccount::Read::answered);
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, start), 4);
        QCOMPARE(requestsAfter(usageRoute, start), 1);
    }

    // Asked to stop, or signed out (and joined again at once), a watch reads nothing more; a new
    // watch replaces a running one, whose reads end.
    void endsWhenStoppedSignedOutOrReplaced_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("stopped") << "stopped";
        QTest::newRow("signed out and joined again") << "signed out";
        QTest::newRow("replaced") << "replaced";
    }
    void endsWhenStoppedSignedOutOrReplaced()
    {
        QFETCH(QString, end);
        const double start = now();
        account()->watchPayments();
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(billingRoute, start), 1, 20000);
        const double ended = now();
        if (end == u"stopped") {
            account()->stopWatching();
        } else if (end == u"signed out") {
            rig->model().signOut();
            QVERIFY(joinAsSeeded(rig->model()));
        } else {
            account()->watchPayments();
            // The new watch's nine reads, and none of the first one's eight left.
            QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(billingRoute, ended), 9, 60000);
        }
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, ended), end == u"replaced" ? 9 : 0);
    }

private:
    static bool outcomeOf(QCoro::Task<Outcome<>> task)
    {
        const auto outcome = runTask(std::move(task));
        return outcome.value && outcome.value->isDone();
    }
};

VORLUNE_TEST_MAIN(TestPaymentWatch)
#include "tst_paymentwatch.moc"
