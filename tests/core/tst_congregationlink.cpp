#include "BrowserCapture.h"
#include "KeychainTesting.h"
#include "ModelRig.h"
#include "ModelTesting.h"
#include "OutcomeText.h"
#include "RunTask.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/TimeScale.h"
#include "core/HubAccount.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QMap>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>

using namespace ModelTesting;

namespace {
QSettings preferences()
{
    return QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"));
}

qsizetype launches()
{
    return StandinEngine::launches().size();
}

enum class Order { signOutThenJoin, signOutWhileJoining, signOutWhileReading };

// Billing that the congregation left behind would show.
const QJsonObject oldBilling{{"billing", "own_key"}, {"balance_usd", 99}, {"paid_hours", 77}};
// An account that the congregation left behind would show.
const QJsonObject oldAccount{{"main_email", "old@elsewhere.example"},
                             {"emails", QJsonArray{QJsonObject{{"email", "old@elsewhere.example"}, {"main", true}}}},
                             {"devices", QJsonArray()}};
}

// The congregation link's eras against the stand-in hub: a request whose answer is held while this
// computer signs out (and, in the second column, joins again) changes nothing when the answer
// finally comes, and comes back stale; nor does a Keychain answer that comes after a sign-out.
class TestCongregationLink : public QObject {
    Q_OBJECT

    StandinHub hub;

    // Whether the hub has disconnected the seeded computer "Meeting room".
    bool seededDeviceRevoked() const
    {
        for (const QJsonValue device : hub.state().value(QStringLiteral("devices")).toArray()) {
            if (device[QStringLiteral("token")].toString() == StandinHub::seededToken())
                return device[QStringLiteral("revoked")].toBool();
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!ModelRig::busAvailable())
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session");
        TimeScale::setFactor(0.05);
        QVERIFY(hub.start());
    }

    void init()
    {
        resetWorld();
        hub.useAsHub();
        hub.clearAnswers();
        hub.clearRequests();
        QVERIFY(hub.resetState());
    }

    void answersFromAnEarlierEraChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("joinedAgain");
        const QList<std::pair<const char *, std::pair<QString, QJsonObject>>> operations{
            {"billing", {"GET /api/vl/billing", QJsonObject{{"status", 200}, {"json", oldBilling}}}},
            {"slug change", {"POST /api/vl/slug", QJsonObject{{"status", 200}, {"json", QJsonObject{{"slug", "old-era"}}}}}},
            {"account load", {"GET /api/vl/account", QJsonObject{{"status", 200}, {"json", oldAccount}}}},
            {"e-mail add", {"POST /api/vl/emails", QJsonObject{{"status", 200}, {"json", oldAccount}}}},
            // The stand-in's own answer: a payment page.
            {"purchase", {"POST /api/vl/checkout", QJsonObject()}},
            {"revocation", {"GET /api/vl/account", QJsonObject{{"status", 403}}}},
        };
        for (const auto &[name, operation] : operations) {
            QTest::addRow("%s, answered after a sign-out", name)
                << QString::fromLatin1(name) << operation.first << operation.second << false;
            QTest::addRow("%s, answered after joining again", name)
                << QString::fromLatin1(name) << operation.first << operation.second << true;
        }
    }
    void answersFromAnEarlierEraChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, route);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, joinedAgain);
        ModelTesting::storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        setUpProfile();
        BrowserCapture browser;
        ModelRig rig;
        AppModel &model = rig.model();
        HubAccount *account = model.hubAccount();
        model.launch();
        WAIT_RUNNING(rig.engine());
        // The launch's own billing read and device check are answered before anything is held.
        QTRY_VERIFY_WITH_TIMEOUT(model.billing().has_value(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(QStringLiteral("GET /api/vl/account")).size(), 1, 20000);
        hub.clearRequests();
        // Held under a name of this row's own: a released name lets every later answer through.
        const QString held = QString::fromLatin1(QTest::currentDataTag());
        answer.insert(QStringLiteral("hold"), held);
        hub.setAnswer(route, answer);

        // Each comes to what it tells the view that started it.
        const QMap<QString, std::function<QCoro::Task<QString>()>> operations{
            {"billing", [&model]() -> QCoro::Task<QString> { co_return outcomeText(co_await model.refreshBilling()); }},
            {"slug change",
             [&model]() -> QCoro::Task<QString> {
                 co_return outcomeText(co_await model.changeSlug(QStringLiteral("new-era")));
             }},
            {"account load", [account]() -> QCoro::Task<QString> { co_return outcomeText(co_await account->loadAccount()); }},
            {"e-mail add",
             [account]() -> QCoro::Task<QString> {
                 co_return outcomeText(co_await account->addEmail(QStringLiteral("choir@riverside.example")));
             }},
            {"purchase", [account]() -> QCoro::Task<QString> { co_return outcomeText(co_await account->buy(10, true)); }},
            {"revocation",
             [account]() -> QCoro::Task<QString> {
                 const bool revoked = co_await account->checkDevice();
                 co_return revoked ? QStringLiteral("revoked") : QStringLiteral("stale");
             }},
        };
        QVERIFY(operations.contains(operation));

        std::optional<QString> told;
        auto run = [&]() -> QCoro::Task<> { told = co_await operations.value(operation)(); };
        auto task = run();
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(route).size(), 1, 20000);
        QVERIFY(!told);

        const qsizetype launchesBefore = launches();
        model.signOut();
        QCOMPARE(account->link(), HubAccount::Link::signedOut);
        QVERIFY(!account->billing());
        // The sign-out's own restart.
        QTRY_COMPARE_WITH_TIMEOUT(launches(), launchesBefore + 1, 30000);
        WAIT_RUNNING(rig.engine());
        if (joinedAgain) {
            QVERIFY(joinAsSeeded(model));
            // Finishing the set-up restarts the engine once more.
            QTRY_COMPARE_WITH_TIMEOUT(launches(), launchesBefore + 2, 30000);
            WAIT_RUNNING(rig.engine());
        }
        const qsizetype launchesSettled = launches();
        const Profile before = Profile::load();

        QVERIFY(hub.release(held));
        QTRY_VERIFY_WITH_TIMEOUT(told, 20000);
        QCOMPARE(*told, QStringLiteral("stale"));
        // Let anything the answer set off happen, had it been taken.
        QTest::qWait(300);

        // Nothing stored or shown from the earlier era.
        QVERIFY(!account->billing());
        QVERIFY(!preferences().contains(QStringLiteral("HubBilling")));
        QVERIFY(!account->account());
        QCOMPARE(account->accountRead(), HubAccount::Read::pending);
        QVERIFY(browser.opened.isEmpty());
        QCOMPARE(Profile::load().slug, before.slug);
        QCOMPARE(model.profile().slug, before.slug);
        QCOMPARE(Profile::load().setupDone, joinedAgain);
        QVERIFY(!model.message().value_or(QString()).contains(QStringLiteral("disconnected")));
        // Nothing restarted, and a revocation of the old token does not sign the new link out.
        QCOMPARE(launches(), launchesSettled);
        QCOMPARE(account->link(), joinedAgain ? HubAccount::Link::joined : HubAccount::Link::signedOut);
        QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken).has_value(), joinedAgain);
    }

    // The Keychain takes a sign-out and a join in the order they were asked for, and the link
    // follows: a join asked after a sign-out stores its token, a sign-out asked while a join's token
    // is stored removes it again, and one asked while the stored token is read drops what was read.
    void keychainTakesSignOutAndJoinInOrder_data()
    {
        QTest::addColumn<Order>("order");
        QTest::addColumn<std::optional<bool>>("joinResult");
        QTest::addColumn<bool>("joined");
        QTest::newRow("sign-out, then a join") << Order::signOutThenJoin << std::optional<bool>(true) << true;
        QTest::newRow("sign-out while a join stores its token")
            << Order::signOutWhileJoining << std::optional<bool>(false) << false;
        QTest::newRow("sign-out while the stored token is read")
            << Order::signOutWhileReading << std::optional<bool>() << false;
    }
    void keychainTakesSignOutAndJoinInOrder()
    {
        QFETCH(Order, order);
        QFETCH(std::optional<bool>, joinResult);
        QFETCH(bool, joined);
        storeSecret(Keychain::Item::deviceToken, QStringLiteral("a-token-of-before"));
        setUpProfile();
        ModelRig rig(order == Order::signOutWhileReading ? ModelRig::Start::atOnce : ModelRig::Start::afterKeychainReads);
        AppModel &model = rig.model();
        Hub::Joined answer;
        answer.token = StandinHub::seededToken();
        answer.slug = QStringLiteral("riverside");
        std::optional<bool> joinedNow;
        switch (order) {
        case Order::signOutThenJoin:
            model.signOut();
            joinedNow = runTask(model.join(answer)).value->isDone();
            break;
        case Order::signOutWhileJoining: {
            auto joining = model.join(answer);
            model.signOut();
            const Outcome<> outcome = *runTask(std::move(joining)).value;
            QVERIFY(outcome.isStale());
            joinedNow = outcome.isDone();
            // The computer the token names is left: it is disconnected at the hub with that token.
            QTRY_VERIFY_WITH_TIMEOUT(seededDeviceRevoked(), 20000);
            break;
        }
        case Order::signOutWhileReading:
            QVERIFY(!model.secretsRead());
            model.signOut();
            QTRY_VERIFY(model.secretsRead());
            break;
        }
        QCOMPARE(joinedNow, joinResult);
        QCOMPARE(model.hubAccount()->link(), joined ? HubAccount::Link::joined : HubAccount::Link::signedOut);
        QCOMPARE(model.hubAccount()->token(), joined ? std::optional<QString>(StandinHub::seededToken()) : std::nullopt);
        QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken),
                 joined ? std::optional<QString>(StandinHub::seededToken()) : std::nullopt);
    }
};

VORLUNE_TEST_MAIN_WITH(QGuiApplication, TestCongregationLink)
#include "tst_congregationlink.moc"
