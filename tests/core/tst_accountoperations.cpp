#include "FileSizeLimit.h"
#include "KeychainTesting.h"
#include "ModelTesting.h"
#include "ModelWorld.h"
#include "OutcomeText.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/AppPaths.h"
#include "base/InputLimits.h"
#include "base/TimeScale.h"
#include "core/HubAccount.h"
#include "core/SupportFacts.h"
#include "hub/client/VendorAPI.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>

using namespace ModelTesting;

namespace {
QSettings preferences()
{
    return QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"));
}

const QString signedOutMessage = QStringLiteral(
    "This Mac was disconnected from the congregation. Set it up again to publish meetings.");

// Writes one of the engine's diagnostic log files.
void writeLog(const QString &name, const QList<QByteArray> &lines)
{
    QDir().mkpath(AppPaths::logs());
    QFile file(AppPaths::logs() + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray &line : lines)
        file.write(line + '\n');
}

// A log line of a fixed size: its "t" is a whole number of seconds of ten digits.
QByteArray logLine(qint64 t, const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("t"), double(t)},
                                     {QStringLiteral("lvl"), QStringLiteral("INFO")},
                                     {QStringLiteral("msg"), message}})
        .toJson(QJsonDocument::Compact);
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

qsizetype launches()
{
    return StandinEngine::launches().size();
}

QJsonObject lastLaunchEnvironment()
{
    return StandinEngine::launches().last().value(QStringLiteral("env")).toObject();
}
}

// The own AI key, the billing mode, sign-out, the listener page address, log sharing and the
// support logs, against the stand-in hub (which also answers the vendor's key check) and the
// stand-in engine.
class TestAccountOperations : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, 0.05); }

    void init()
    {
        ModelWorld::fresh(hub);
        VendorAPI::setAddressForTests(hub.url());
    }

    // --- the own AI key ---------------------------------------------------------------------

    void keyWithoutTheVendorPrefixIsRefusedUnasked_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("other text") << QStringLiteral("hello");
        QTest::newRow("prefix cut short") << QStringLiteral("sk-ant");
        QTest::newRow("prefix in other case") << QStringLiteral("SK-ANT-api03-standin-valid-key");
        QTest::newRow("only white space") << QStringLiteral(" \n\t");
        // It would otherwise reach an HTTP header and the engine's environment.
        QTest::newRow("space inside") << QStringLiteral("sk-ant-api03-standin valid-key");
        QTest::newRow("line break inside") << QStringLiteral("sk-ant-api03-standin\r\nX-Other: 1");
        QTest::newRow("control character inside") << QStringLiteral("sk-ant-api03-standin\x01-valid-key");
    }
    void keyWithoutTheVendorPrefixIsRefusedUnasked()
    {
        QFETCH(QString, pasted);
        ModelTesting::storeSecret(Keychain::Item::apiKey, QStringLiteral("sk-ant-api03-the-old-key"));
        ModelRig rig;
        const auto outcome = runTask(rig.model().saveKey(pasted));
        QVERIFY(outcome.finished);
        const QString refusal = QStringLiteral("That doesn't look like an API key (they start with sk-ant-).");
        QCOMPARE(refusal.size(), 60);
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("refused: ") + refusal);
        QCOMPARE(rig.model().keyState(), KeyState::unknown());
        QVERIFY(hub.requests(QStringLiteral("GET /v1/models")).isEmpty());
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey),
                 std::optional<QString>(QStringLiteral("sk-ant-api03-the-old-key")));
    }

    // A paste far longer than any key (a whole file, say) is refused unasked: cut to a plausible
    // length, it could pass the vendor's check as a key nobody meant.
    void overLongKeyIsRefusedUnasked()
    {
        ModelRig rig;
        const QString pasted = StandinHub::validKey() + QString(InputLimits::apiKeyChars, QLatin1Char('x'));
        const auto outcome = runTask(rig.model().saveKey(pasted));
        QVERIFY(outcome.finished);
        QCOMPARE(outcomeText(*outcome.value),
                 QStringLiteral("refused: That is far longer than an API key. Copy the key alone and paste it again."));
        QCOMPARE(rig.model().keyState(), KeyState::unknown());
        QVERIFY(hub.requests(QStringLiteral("GET /v1/models")).isEmpty());
        // At the limit, a key is still tried.
        const QString longest = StandinHub::validKey().leftJustified(InputLimits::apiKeyChars, QLatin1Char('x'));
        const auto tried = runTask(rig.model().saveKey(longest));
        QVERIFY(tried.finished);
        QCOMPARE(hub.requests(QStringLiteral("GET /v1/models")).size(), 1);
    }

    void keyIsStoredOnlyAfterItsCheck_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("tested");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("accepted, trimmed") << QStringLiteral("  ") + StandinHub::validKey() + QStringLiteral(" \r\n")
                                           << StandinHub::validKey() << QString();
        QTest::newRow("forbidden") << StandinHub::forbiddenKey() << StandinHub::forbiddenKey()
                                   << QStringLiteral("This key is not allowed to use the API (check the workspace).");
        QTest::newRow("unknown to the vendor")
            << QStringLiteral("sk-ant-api03-nobody-knows\n") << QStringLiteral("sk-ant-api03-nobody-knows")
            << QStringLiteral("This key was not accepted. Copy it again from the console.");
    }
    void keyIsStoredOnlyAfterItsCheck()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, tested);
        QFETCH(QString, message);
        const QString oldKey = QStringLiteral("sk-ant-api03-the-old-key");
        ModelTesting::storeSecret(Keychain::Item::apiKey, oldKey);
        setUpProfile();
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        QTRY_COMPARE(model.keyState().kind(), KeyState::Bad); // the old key is unknown to the vendor
        const qsizetype launchesBefore = launches();
        hub.clearRequests();

        QList<KeyState> states;
        connect(&model, &AppModel::keyStateChanged, this, [&] { states.append(model.keyState()); });
        auto task = model.saveKey(pasted);
        // The check is under way before anything is stored.
        QCOMPARE(model.keyState(), KeyState::checking());
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(oldKey));
        const auto outcome = runTask(std::move(task));
        QVERIFY(outcome.finished);

        const QList<StandinRequest> checks = hub.requests(QStringLiteral("GET /v1/models"));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().header(QStringLiteral("x-api-key")), tested);
        if (message.isEmpty()) {
            QCOMPARE(outcomeText(*outcome.value), QStringLiteral("done"));
            QCOMPARE(states, (QList<KeyState>{KeyState::checking(), KeyState::ok()}));
            QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(tested));
            // The engine is restarted and receives the new key.
            QTRY_COMPARE_WITH_TIMEOUT(launches(), launchesBefore + 1, 30000);
            QCOMPARE(lastLaunchEnvironment().value(QStringLiteral("ANTHROPIC_API_KEY")).toString(), tested);
        } else {
            QCOMPARE(outcomeText(*outcome.value), QStringLiteral("refused: ") + message);
            QCOMPARE(states, (QList<KeyState>{KeyState::checking(), KeyState::bad(message)}));
            QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(oldKey));
            QTest::qWait(300);
            QCOMPARE(launches(), launchesBefore);
        }
    }

    // Two saves overlap and the older one ends last: it changes nothing, whichever way it ended. An
    // accepted older key is stale (it was not stored); a refused one is refused all the same.
    void olderOfTwoOverlappingSavesChangesNothing_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::newRow("accepted older key after a refused newer one") << StandinHub::validKey() << StandinHub::forbiddenKey();
        QTest::newRow("refused older key after an accepted newer one") << StandinHub::forbiddenKey() << StandinHub::validKey();
    }
    void olderOfTwoOverlappingSavesChangesNothing()
    {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        const QString oldKey = QStringLiteral("sk-ant-api03-the-old-key");
        ModelTesting::storeSecret(Keychain::Item::apiKey, oldKey);
        ModelRig rig;
        AppModel &model = rig.model();

        // The older check is held back by the stand-in, within the check's unscaled time-out.
        TimeScale::setFactor(1);
        const auto restoreScale = qScopeGuard([] { TimeScale::setFactor(0.05); });
        hub.setAnswer(QStringLiteral("GET /v1/models"), {{QStringLiteral("delay"), 1.5}});
        auto olderSave = model.saveKey(older);
        QTRY_COMPARE(hub.requests(QStringLiteral("GET /v1/models")).size(), 1);
        hub.clearAnswers();
        const auto newerOutcome = runTask(model.saveKey(newer));
        QVERIFY(newerOutcome.finished);
        const KeyState settled = model.keyState();
        const std::optional<QString> stored = KeychainTesting::get(Keychain::Item::apiKey);
        QCOMPARE(stored, std::optional<QString>(newer == StandinHub::validKey() ? newer : oldKey));

        const auto olderOutcome = runTask(std::move(olderSave));
        QVERIFY(olderOutcome.finished);
        QCOMPARE(outcomeText(*olderOutcome.value),
                 older == StandinHub::forbiddenKey()
                     ? QStringLiteral("refused: This key is not allowed to use the API (check the workspace).")
                     : QStringLiteral("stale"));
        QCOMPARE(model.keyState(), settled);
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), stored);
    }

    // A key accepted while a meeting runs is stored at once; the engine takes it only when the
    // meeting has ended, so no listener is cut off.
    void keySavedDuringAMeetingReachesTheEngineAfterIt()
    {
        setUpProfile();
        seedReady();
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        runTask(model.startMeeting());
        QTRY_VERIFY(model.meetingRunning());
        const qsizetype launchesBefore = launches();

        const auto outcome = runTask(model.saveKey(StandinHub::validKey()));
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("done"));
        QCOMPARE(model.keyState(), KeyState::ok());
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(StandinHub::validKey()));
        // Status answers keep coming during the meeting: none of them restarts the engine.
        const qsizetype polled = StandinEngine::requests().size();
        QTRY_VERIFY(StandinEngine::requests().size() > polled + 2);
        QVERIFY(model.meetingRunning());
        QCOMPARE(launches(), launchesBefore);

        runTask(model.stopMeeting());
        QTRY_COMPARE_WITH_TIMEOUT(launches(), launchesBefore + 1, 30000);
        QCOMPARE(lastLaunchEnvironment().value(QStringLiteral("ANTHROPIC_API_KEY")).toString(), StandinHub::validKey());
        WAIT_RUNNING(rig.engine());
        QTest::qWait(300);
        QCOMPARE(launches(), launchesBefore + 1);
    }

    // Which side pays the AI vendor, by the first source that knows.
    void ownKeyBillingByItsSources()
    {
        ModelTesting::storeSecret(Keychain::Item::apiKey, QStringLiteral("sk-ant-api03-nobody-knows"));
        ModelRig rig;
        AppModel &model = rig.model();
        // Only the key state: unknown, checking and missing say no, ok and bad say yes.
        QCOMPARE(model.ownKeyBilling(), false);
        auto check = model.checkKey();
        QCOMPARE(model.keyState(), KeyState::checking());
        QCOMPARE(model.ownKeyBilling(), false);
        runTask(std::move(check));
        QCOMPARE(model.keyState().kind(), KeyState::Bad);
        QCOMPARE(model.ownKeyBilling(), true);
        Keychain::failWritesForTests(true);
        runTask(model.saveKey(StandinHub::validKey()));
        Keychain::failWritesForTests(false);
        QCOMPARE(model.keyState(), KeyState::missing());
        QCOMPARE(model.ownKeyBilling(), false);

        // The engine's status outranks the key state.
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"), QJsonObject{{QStringLiteral("claude_access"), QStringLiteral("own_key")}}}});
        model.launch();
        QTRY_VERIFY(model.engine()->status() && model.engine()->status()->claude_access);
        QCOMPARE(model.ownKeyBilling(), true);
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"), QJsonObject{{QStringLiteral("claude_access"), QStringLiteral("credits")}}}});
        QTRY_VERIFY(!model.ownKeyBilling());

        // The remembered billing mode outranks the engine.
        preferences().setValue(QStringLiteral("HubBilling"), QStringLiteral("own_key"));
        QCOMPARE(model.ownKeyBilling(), true);

        // A billing answer outranks everything; "internal" is not paying the vendor and is remembered.
        QVERIFY(runTask(model.hubAccount()->join(StandinHub::seededToken())).value->isDone());
        setUpProfile();
        model.setProfile(Profile::load());
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"),
                      {{QStringLiteral("status"), 200},
                       {QStringLiteral("json"), QJsonObject{{QStringLiteral("billing"), QStringLiteral("internal")}}}});
        runTask(model.refreshBilling());
        QVERIFY(model.billing().has_value());
        QCOMPARE(model.ownKeyBilling(), false);
        QCOMPARE(preferences().value(QStringLiteral("HubBilling")).toString(), QStringLiteral("internal"));
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"),
                      {{QStringLiteral("status"), 200},
                       {QStringLiteral("json"), QJsonObject{{QStringLiteral("billing"), QStringLiteral("own_key")}}}});
        runTask(model.refreshBilling());
        QCOMPARE(model.ownKeyBilling(), true);
    }

    // --- the hub connection -----------------------------------------------------------------

    // Each place where the hub can say this computer was disconnected signs it out; only the
    // account check says so in the message.
    void disconnectedAtEachPlace_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("told");
        QTest::newRow("billing") << QStringLiteral("billing") << QStringLiteral("GET /api/vl/billing") << false;
        QTest::newRow("slug change") << QStringLiteral("slug") << QStringLiteral("POST /api/vl/slug") << false;
        QTest::newRow("account check") << QStringLiteral("device") << QStringLiteral("GET /api/vl/account") << true;
    }
    void disconnectedAtEachPlace()
    {
        QFETCH(QString, place);
        QFETCH(QString, route);
        QFETCH(bool, told);
        // A token the hub revoked (or never knew) gets 403.
        ModelTesting::storeSecret(Keychain::Item::deviceToken, QStringLiteral("a-token-the-hub-revoked"));
        ModelTesting::storeSecret(Keychain::Item::apiKey, StandinHub::validKey());
        setUpProfile();
        preferences().setValue(QStringLiteral("HubBilling"), QStringLiteral("credits"));
        ModelRig rig;
        AppModel &model = rig.model();
        // The engine alone: the start-up's own account check would sign out first.
        rig.engine().start(model.engineEnvironment());
        WAIT_RUNNING(rig.engine());
        const qsizetype launchesBefore = launches();

        if (place == QLatin1String("billing")) {
            runTask(model.refreshBilling());
        } else if (place == QLatin1String("slug")) {
            // The sign-out tells: the change itself is stale.
            const auto outcome = runTask(model.changeSlug(QStringLiteral("hillside")));
            QCOMPARE(outcomeText(*outcome.value), QStringLiteral("stale"));
        } else {
            runTask(model.checkDevice());
        }
        QCOMPARE(hub.requests(route).size(), 1);
        QVERIFY(!KeychainTesting::get(Keychain::Item::deviceToken));
        QVERIFY(!model.profile().setupDone);
        QVERIFY(!Profile::load().setupDone);
        QVERIFY(!preferences().contains(QStringLiteral("HubBilling")));
        QCOMPARE(model.message(), told ? std::optional<QString>(signedOutMessage) : std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(launches(), launchesBefore + 1, 30000);
        QVERIFY(!lastLaunchEnvironment().contains(QStringLiteral("VORLUNE_DEVICE_TOKEN")));
    }

    // The disconnection's message stays until this computer joins again, not after.
    void joiningClearsTheDisconnectionMessage()
    {
        ModelTesting::storeSecret(Keychain::Item::deviceToken, QStringLiteral("a-token-the-hub-revoked"));
        setUpProfile();
        ModelRig rig;
        AppModel &model = rig.model();
        runTask(model.checkDevice());
        QCOMPARE(model.message(), std::optional<QString>(signedOutMessage));

        Hub::Joined joined;
        joined.token = StandinHub::seededToken();
        joined.slug = QStringLiteral("riverside");
        // A refused Keychain joins nothing, and the message stays true.
        Keychain::failWritesForTests(true);
        QVERIFY(runTask(model.join(joined)).value->isRefused());
        Keychain::failWritesForTests(false);
        QCOMPARE(model.message(), std::optional<QString>(signedOutMessage));
        QVERIFY(runTask(model.join(joined)).value->isDone());
        QCOMPARE(model.message(), std::nullopt);
    }

    // Other failures of the hub change nothing.
    void otherHubFailuresAreIgnored()
    {
        ModelTesting::storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        setUpProfile();
        ModelRig rig;
        AppModel &model = rig.model();
        runTask(model.refreshBilling());
        const std::optional<Hub::Billing> billing = model.billing();
        QVERIFY(billing.has_value());
        for (const QString &route : {QStringLiteral("GET /api/vl/billing"), QStringLiteral("GET /api/vl/account")})
            hub.setAnswer(route,
                          {{QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("<html>down</html>")}});
        runTask(model.refreshBilling());
        runTask(model.checkDevice());
        QCOMPARE(model.billing(), billing);
        QVERIFY(model.profile().setupDone);
        QCOMPARE(model.message(), std::nullopt);
        QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken), std::optional<QString>(StandinHub::seededToken()));
    }

    void checkHubSetsReachableOnlyOnChange()
    {
        ModelRig rig;
        AppModel &model = rig.model();
        QSignalSpy changes(&model, &AppModel::hubReachableChanged);
        runTask(model.checkHub());
        QCOMPARE(model.hubReachable(), std::optional<bool>(true));
        runTask(model.checkHub());
        QCOMPARE(changes.size(), 1);
        hub.setAnswer(QStringLiteral("GET /health"), {{QStringLiteral("status"), 503}});
        runTask(model.checkHub());
        QCOMPARE(model.hubReachable(), std::optional<bool>(false));
        QCOMPARE(changes.size(), 2);
    }

    // Everything sign-out forgets, and everything it keeps.
    void signOutResetsTheConnectionOnly()
    {
        ModelTesting::storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        ModelTesting::storeSecret(Keychain::Item::connectCode, QStringLiteral("ABCD-EFGH"));
        ModelTesting::storeSecret(Keychain::Item::ownKeyCode, QStringLiteral("1234"));
        ModelTesting::storeSecret(Keychain::Item::apiKey, StandinHub::validKey());
        Profile profile = setUpProfile();
        profile.claim = QStringLiteral("claim-code");
        profile.speakers = {QStringLiteral("en"), QStringLiteral("es")};
        profile.targets = {QStringLiteral("fr"), QStringLiteral("de")};
        profile.email = QStringLiteral("clerk@riverside.example");
        profile.extraEmails = {QStringLiteral("music@riverside.example")};
        profile.shareLogs = false;
        profile.save();
        for (const char *key : {"OnboardingStep", "OnboardingJoined", "OnboardingOwnKey"})
            preferences().setValue(QLatin1String(key), QStringLiteral("x"));
        preferences().setValue(QStringLiteral("statsOpen"), true);

        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        QTRY_COMPARE(model.keyState(), KeyState::ok());
        QTRY_VERIFY(model.billing().has_value());
        QTRY_VERIFY(model.hubReachable() == true);
        QVERIFY(lastLaunchEnvironment().contains(QStringLiteral("VORLUNE_DEVICE_TOKEN")));
        model.setMessage(QStringLiteral("An earlier message."));
        const qsizetype launchesBefore = launches();

        model.signOut();

        // Forgotten.
        for (Keychain::Item item : {Keychain::Item::deviceToken, Keychain::Item::connectCode, Keychain::Item::ownKeyCode})
            QVERIFY2(!KeychainTesting::get(item), qPrintable(Keychain::account(item)));
        for (const char *key : {"OnboardingStep", "OnboardingJoined", "OnboardingOwnKey", "HubBilling"})
            QVERIFY2(!preferences().contains(QLatin1String(key)), key);
        QCOMPARE(model.billing(), std::nullopt);
        Profile expected = profile;
        expected.slug.clear();
        expected.claim.clear();
        expected.setupDone = false;
        QCOMPARE(model.profile().toJson(), expected.toJson());
        QCOMPARE(Profile::load().toJson(), expected.toJson());

        // Kept.
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(StandinHub::validKey()));
        QCOMPARE(model.keyState(), KeyState::ok());
        QCOMPARE(model.hubReachable(), std::optional<bool>(true));
        QCOMPARE(model.message(), std::optional<QString>(QStringLiteral("An earlier message.")));
        QVERIFY(preferences().value(QStringLiteral("statsOpen")).toBool());

        // The engine restarts without the hub link.
        QTRY_COMPARE_WITH_TIMEOUT(launches(), launchesBefore + 1, 30000);
        const QJsonObject environment = lastLaunchEnvironment();
        QVERIFY(!environment.contains(QStringLiteral("VORLUNE_DEVICE_TOKEN")));
        QVERIFY(!environment.contains(QStringLiteral("VORLUNE_HUB_URL")));
        QCOMPARE(environment.value(QStringLiteral("ANTHROPIC_API_KEY")).toString(), StandinHub::validKey());
        WAIT_RUNNING(rig.engine());

        // Signed out, the billing and account checks ask the hub nothing.
        hub.clearRequests();
        runTask(model.refreshBilling());
        runTask(model.checkDevice());
        QVERIFY(hub.requests(QStringLiteral("GET /api/vl/billing")).isEmpty());
        QVERIFY(hub.requests(QStringLiteral("GET /api/vl/account")).isEmpty());
    }

    // --- the listener page address ----------------------------------------------------------

    void slugChange()
    {
        ModelTesting::storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        setUpProfile();
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        qsizetype launchesBefore = launches();

        // The hub's answer is what is kept, and the engine restarts with the new listener address.
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"),
                      {{QStringLiteral("status"), 200},
                       {QStringLiteral("json"), QJsonObject{{QStringLiteral("slug"), QStringLiteral("hillside-2")}}}});
        auto outcome = runTask(model.changeSlug(QStringLiteral("hillside")));
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("done"));
        QCOMPARE(
            hub.requests(QStringLiteral("POST /api/vl/slug")).last().json.toObject().value(QStringLiteral("slug")).toString(),
            QStringLiteral("hillside"));
        QCOMPARE(model.profile().slug, QStringLiteral("hillside-2"));
        QCOMPARE(Profile::load().slug, QStringLiteral("hillside-2"));
        QTRY_COMPARE_WITH_TIMEOUT(launches(), launchesBefore + 1, 30000);
        QVERIFY(lastLaunchEnvironment()
                    .value(QStringLiteral("VORLUNE_LISTENER_URL"))
                    .toString()
                    .endsWith(QStringLiteral("/hillside-2")));
        WAIT_RUNNING(rig.engine());
        hub.clearAnswers();

        // A refusal is shown and changes nothing.
        outcome = runTask(model.changeSlug(QStringLiteral("admin")));
        QVERIFY(outcome.value->isRefused() && !outcome.value->problem()->text.isEmpty());
        QCOMPARE(model.profile().slug, QStringLiteral("hillside-2"));

        // During a meeting the slug is saved, but the engine keeps running.
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"),
              QJsonObject{{QStringLiteral("pipeline"), QJsonObject{{QStringLiteral("running"), true}}}}}});
        QTRY_VERIFY(model.meetingRunning());
        launchesBefore = launches();
        outcome = runTask(model.changeSlug(QStringLiteral("valley")));
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("done"));
        QCOMPARE(Profile::load().slug, QStringLiteral("valley"));
        QTest::qWait(500);
        QCOMPARE(launches(), launchesBefore);
        QCOMPARE(rig.engine().state(), Engine::State::running());

        // Without a device token nothing is asked.
        model.signOut();
        hub.clearRequests();
        outcome = runTask(model.changeSlug(QStringLiteral("other")));
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("refused: This Mac isn't connected to a congregation."));
        QVERIFY(hub.requests(QStringLiteral("POST /api/vl/slug")).isEmpty());
    }

    // The hub's answer becomes a path of the listener link and of the engine's environment: only
    // a slug is taken from it, anything else leaves the one sent.
    void slugAnswerTakenOnlyWhenItIsASlug_data()
    {
        QTest::addColumn<QJsonValue>("answered");
        QTest::addColumn<QString>("stored");
        QTest::newRow("another slug") << QJsonValue(QStringLiteral("hillside-2")) << QStringLiteral("hillside-2");
        QTest::newRow("shortest slug") << QJsonValue(QStringLiteral("a-b")) << QStringLiteral("a-b");
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("hillside");
        QTest::newRow("empty") << QJsonValue(QString()) << QStringLiteral("hillside");
        QTest::newRow("too short") << QJsonValue(QStringLiteral("hs")) << QStringLiteral("hillside");
        QTest::newRow("capitals") << QJsonValue(QStringLiteral("Hillside")) << QStringLiteral("hillside");
        QTest::newRow("path") << QJsonValue(QStringLiteral("../api/vl")) << QStringLiteral("hillside");
        QTest::newRow("query") << QJsonValue(QStringLiteral("hill?side=1")) << QStringLiteral("hillside");
        QTest::newRow("trailing hyphen") << QJsonValue(QStringLiteral("hillside-")) << QStringLiteral("hillside");
    }
    void slugAnswerTakenOnlyWhenItIsASlug()
    {
        QFETCH(QJsonValue, answered);
        QFETCH(QString, stored);
        ModelTesting::storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        setUpProfile();
        ModelRig rig;
        QJsonObject body;
        if (!answered.isUndefined())
            body.insert(QStringLiteral("slug"), answered);
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), {{QStringLiteral("status"), 200}, {QStringLiteral("json"), body}});
        const auto outcome = runTask(rig.model().changeSlug(QStringLiteral("hillside")));
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("done"));
        QCOMPARE(rig.model().profile().slug, stored);
        QCOMPARE(Profile::load().slug, stored);
    }

    // --- log sharing ------------------------------------------------------------------------

    void shareLogsGoesToTheEngineWithoutRestart()
    {
        setUpProfile();
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(!posts().isEmpty()); // the engine-started sequence
        QTest::qWait(300);
        const qsizetype seen = StandinEngine::requests().size();
        const qsizetype launchesBefore = launches();
        const QDateTime saved = QFileInfo(Profile::url()).lastModified();

        // The same value saves nothing and posts nothing.
        model.setShareLogs(true);
        QTest::qWait(300);
        QCOMPARE(posts(seen), QStringList());
        QCOMPARE(QFileInfo(Profile::url()).lastModified(), saved);

        QSignalSpy profileChanges(&model, &AppModel::profileChanged);
        model.setShareLogs(false);
        QCOMPARE(profileChanges.size(), 1);
        QCOMPARE(Profile::load().shareLogs, false);
        QTRY_COMPARE(posts(seen), QStringList{QStringLiteral("POST api/settings {\"support\":{\"share_logs\":false}}")});
        QTest::qWait(300);
        QCOMPARE(launches(), launchesBefore);
        QCOMPARE(rig.engine().state(), Engine::State::running());
    }

    // A disk that refuses the profile: the file keeps the set-up it held, the operator's choice
    // stays in force and the message line says why, until a later save goes through.
    void aSettingThatCannotBeSavedIsReported()
    {
        setUpProfile();
        ModelRig rig;
        AppModel &model = rig.model();
        QFile file(Profile::url());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        file.close();

        {
            const FileSizeLimit full{10};
            model.setShareLogs(false);
        }
        QCOMPARE(model.profile().shareLogs, false);
        QCOMPARE(model.message(),
                 std::optional<QString>(QStringLiteral("Could not save the congregation's settings: %1.")
                                            .arg(QString::fromLocal8Bit(std::strerror(EFBIG)))));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
        file.close();

        Profile renamed = model.profile();
        renamed.church = QStringLiteral("Hillside");
        model.saveProfile(renamed);
        QCOMPARE(model.message(), std::nullopt);
        QCOMPARE(Profile::load().church, QStringLiteral("Hillside"));
        QCOMPARE(Profile::load().shareLogs, false);

        // A message of another kind is not the save's to clear.
        model.setMessage(QStringLiteral("Could not start."));
        model.saveProfile(renamed);
        QCOMPARE(model.message(), std::optional<QString>(QStringLiteral("Could not start.")));
    }

    // --- support logs -----------------------------------------------------------------------

    void supportLogsNeedAConnection()
    {
        ModelRig rig;
        const auto outcome = runTask(rig.model().sendLogsToSupport(QStringLiteral("note")));
        QVERIFY(outcome.finished);
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("refused: Sign in to your congregation first."));
        QVERIFY(hub.requests(QStringLiteral("POST /api/vl/logs")).isEmpty());
    }

    // The engine's log files of the last seven days, oldest first, then the facts entry; the
    // upload keeps the newest lines within its caps.
    void supportLogsFromTheLogFiles_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("messageSize");
        QTest::addColumn<int>("expectedLines");
        QTest::newRow("a few") << 20 << 40 << 20;
        // 10,000 small lines: the newest 3,999 and the facts entry.
        QTest::newRow("count cap") << 10000 << 40 << 3999;
        // Lines of 2,000 bytes: as many of the newest as fit in 900,000 bytes.
        QTest::newRow("size cap") << 1000 << 2000 << -1;
        // The newest line alone is too large: only the facts entry.
        QTest::newRow("newest too large") << 3 << 950000 << 0;
        QTest::newRow("no log files") << 0 << 0 << 0;
    }
    void supportLogsFromTheLogFiles()
    {
        QFETCH(int, lineCount);
        QFETCH(int, messageSize);
        QFETCH(int, expectedLines);
        ModelTesting::storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());

        // Rotations from oldest to newest: a week-old file, then the recent lines split over two files.
        const qint64 start = now() - 3600;
        QList<QByteArray> recent;
        for (int i = 0; i < lineCount; ++i) {
            const QString message = QStringLiteral("line %1 ").arg(i, 5, 10, QLatin1Char('0')).leftJustified(messageSize, u'x');
            recent.append(logLine(start + i / 10, message));
        }
        if (lineCount > 0) {
            writeLog(QStringLiteral("shared.log.2"),
                     {logLine(now() - 8 * 86400, QStringLiteral("a week and a day ago")), "not json",
                      R"({"t":"1765000000","msg":"t as text"})"});
            writeLog(QStringLiteral("shared.log.1"), recent.mid(0, lineCount / 2) + QList<QByteArray>{R"({"t":1})"});
            writeLog(QStringLiteral("shared.log"), recent.mid(lineCount / 2));
        }
        if (expectedLines < 0) {
            // The newest lines whose compact size plus one fits.
            qint64 total = 0;
            expectedLines = 0;
            for (qsizetype i = recent.size() - 1; i >= 0 && total + recent.at(i).size() + 1 <= 900000; --i) {
                total += recent.at(i).size() + 1;
                ++expectedLines;
            }
            QVERIFY(expectedLines > 100 && expectedLines < lineCount);
        }

        ModelRig rig;
        const auto outcome = runTask(rig.model().sendLogsToSupport(QStringLiteral("Sound cut out at 10:40.")));
        QVERIFY(outcome.finished);
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("done"));
        QVERIFY(outcome.value->value() >= 1001);

        const StandinRequest upload = hub.requests(QStringLiteral("POST /api/vl/logs")).last();
        QCOMPARE(upload.header(QStringLiteral("authorization")), QStringLiteral("Bearer ") + StandinHub::seededToken());
        const QJsonObject body = upload.json.toObject();
        QCOMPARE(body.value(QStringLiteral("note")).toString(), QStringLiteral("Sound cut out at 10:40."));
        const QJsonArray lines = body.value(QStringLiteral("lines")).toArray();
        QCOMPARE(lines.size(), expectedLines + 1);
        // The kept lines are the newest, oldest first.
        for (int i = 0; i < expectedLines; ++i) {
            const QByteArray sent = QJsonDocument(lines.at(i).toObject()).toJson(QJsonDocument::Compact);
            QCOMPARE(QJsonDocument::fromJson(sent).object(),
                     QJsonDocument::fromJson(recent.at(lineCount - expectedLines + i)).object());
        }
        const QJsonObject facts = lines.last().toObject();
        QCOMPARE(facts.value(QStringLiteral("msg")).toString(), SupportFacts::line(Engine::State::stopped(), false));
        QVERIFY(facts.value(QStringLiteral("msg")).toString().endsWith(QStringLiteral(", engine stopped")));
        QCOMPARE(facts.value(QStringLiteral("src")).toString(), QStringLiteral("app"));
    }

    // The hub's refusals reach the caller with their texts, a disconnection included, which signs
    // nothing out here.
    void supportLogRefusalsAreTold()
    {
        ModelTesting::storeSecret(Keychain::Item::deviceToken, QStringLiteral("a-token-the-hub-revoked"));
        setUpProfile();
        ModelRig rig;
        const auto outcome = runTask(rig.model().sendLogsToSupport(QString()));
        QCOMPARE(outcomeText(*outcome.value), QStringLiteral("refused: This Mac was disconnected from the congregation."));
        QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken),
                 std::optional<QString>(QStringLiteral("a-token-the-hub-revoked")));
        QVERIFY(rig.model().profile().setupDone);
    }
};

VORLUNE_TEST_MAIN(TestAccountOperations)
#include "tst_accountoperations.moc"
