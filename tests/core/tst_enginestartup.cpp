#include "KeychainTesting.h"
#include "ModelTesting.h"
#include "ModelWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "hub/client/VendorAPI.h"

#include <QSettings>

using namespace ModelTesting;

// The model's start-up: the engine's environment, the engine-started sequence,
// and the key, device and billing checks, with the real engine host running
// the stand-in engine and the real hub client talking to the stand-in hub.
class TestEngineStartUp : public QObject {
    Q_OBJECT

    StandinHub hub;

    static QSettings preferences() { return QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")); }

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, 0.05); }

    void init()
    {
        ModelWorld::fresh(hub);
        VendorAPI::setAddressForTests(hub.url());
    }

    // What the engine receives in its environment, by the stored key, the hub connection and the profile.
    void environmentOfEachCase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("setupDone");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("shareLogs");
        QTest::addColumn<QStringList>("expected"); // NAME=value; every other variable of interest absent

        const QString hubLink = QStringLiteral("VORLUNE_HUB_URL=ws://127.0.0.1:%1/ws/engine");
        QTest::newRow("own key")
            << QStringLiteral("sk-ant-api03-own") << QString() << false << QString() << true
            << QStringList{QStringLiteral("ANTHROPIC_API_KEY=sk-ant-api03-own"), QStringLiteral("VORLUNE_SHARE_LOGS=1")};
        QTest::newRow("OAuth token") << QStringLiteral("sk-ant-oat01-token") << QString() << false << QString() << true
                                     << QStringList{QStringLiteral("CLAUDE_CODE_OAUTH_TOKEN=sk-ant-oat01-token"),
                                                    QStringLiteral("VORLUNE_SHARE_LOGS=1")};
        QTest::newRow("signed in and set up")
            << QString() << StandinHub::seededToken() << true << QStringLiteral("riverside") << true
            << QStringList{hubLink, QStringLiteral("VORLUNE_DEVICE_TOKEN=") + StandinHub::seededToken(),
                           QStringLiteral("VORLUNE_LISTENER_URL=http://127.0.0.1:%1/riverside"),
                           QStringLiteral("VORLUNE_SHARE_LOGS=1")};
        QTest::newRow("signed in, not set up")
            << QStringLiteral("sk-ant-api03-own") << StandinHub::seededToken() << false << QString() << false
            << QStringList{QStringLiteral("ANTHROPIC_API_KEY=sk-ant-api03-own"), QStringLiteral("VORLUNE_SHARE_LOGS=0")};
        QTest::newRow("set up without a token")
            << QString() << QString() << true << QString() << true << QStringList{QStringLiteral("VORLUNE_SHARE_LOGS=1")};
        QTest::newRow("listener link from the slug")
            << QString() << QString() << false << QStringLiteral("grace-chapel") << false
            << QStringList{QStringLiteral("VORLUNE_LISTENER_URL=http://127.0.0.1:%1/grace-chapel"),
                           QStringLiteral("VORLUNE_SHARE_LOGS=0")};
    }

    void environmentOfEachCase()
    {
        QFETCH(QString, key);
        QFETCH(QString, token);
        QFETCH(bool, setupDone);
        QFETCH(QString, slug);
        QFETCH(bool, shareLogs);
        QFETCH(QStringList, expected);
        if (!key.isEmpty())
            ModelTesting::storeSecret(Keychain::Item::apiKey, key);
        if (!token.isEmpty())
            ModelTesting::storeSecret(Keychain::Item::deviceToken, token);
        Profile profile;
        profile.setupDone = setupDone;
        profile.slug = slug;
        profile.shareLogs = shareLogs;
        profile.save();

        ModelRig rig;
        rig.model().launch();
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 1, 30000);
        const QJsonObject env = StandinEngine::launches().first().value(QStringLiteral("env")).toObject();

        const QString host = QSysInfo::machineHostName();
        QStringList wanted{QStringLiteral("VORLUNE_DEVICE_NAME=") + (host.isEmpty() ? QStringLiteral("Mac") : host),
                           QStringLiteral("VORLUNE_APP_VERSION=" VORLUNE_VERSION),
                           QStringLiteral("VORLUNE_APP_BUILD=" VORLUNE_BUILD)};
        for (const QString &line : std::as_const(expected))
            wanted.append(line.contains(QLatin1String("%1")) ? line.arg(hub.port()) : line);
        QStringList got;
        for (const char *name :
             {"VORLUNE_DEVICE_NAME", "VORLUNE_APP_VERSION", "VORLUNE_APP_BUILD", "ANTHROPIC_API_KEY", "CLAUDE_CODE_OAUTH_TOKEN",
              "VORLUNE_HUB_URL", "VORLUNE_DEVICE_TOKEN", "VORLUNE_LISTENER_URL", "VORLUNE_SHARE_LOGS"}) {
            const QString variable = QLatin1String(name);
            if (env.contains(variable))
                got.append(variable + u'=' + env.value(variable).toString());
        }
        QCOMPARE(got, wanted);
        QCOMPARE(env.value(QStringLiteral("VORLUNE_HOME")).toString(), AppPaths::support());
    }

    // The hub's own scheme decides between ws and wss; its path gives way to the engine link's.
    void hubLinkScheme_data()
    {
        QTest::addColumn<QString>("hubAddress");
        QTest::addColumn<QString>("link");
        QTest::newRow("https") << QStringLiteral("https://hub.example.org/base/")
                               << QStringLiteral("wss://hub.example.org/ws/engine");
        QTest::newRow("http on loopback") << QStringLiteral("http://127.0.0.1:8123/api")
                                          << QStringLiteral("ws://127.0.0.1:8123/ws/engine");
    }

    void hubLinkScheme()
    {
        QFETCH(QString, hubAddress);
        QFETCH(QString, link);
        ModelTesting::storeSecret(Keychain::Item::deviceToken, QStringLiteral("token-1"));
        preferences().setValue(QStringLiteral("HubURL"), hubAddress);
        ModelTesting::setUpProfile();
        ModelRig rig;
        const QMap<QString, QString> environment = rig.model().engineEnvironment();
        QCOMPARE(environment.value(QStringLiteral("VORLUNE_HUB_URL")), link);
        QCOMPARE(environment.value(QStringLiteral("VORLUNE_DEVICE_TOKEN")), QStringLiteral("token-1"));
    }

    // The engine-started sequence's changes, in order, for each kind of profile.
    void engineStartedSequence_data()
    {
        QTest::addColumn<QJsonObject>("profileChanges");
        QTest::addColumn<QJsonObject>("engineSettings");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("englishAskedBefore");
        QTest::addColumn<QStringList>("expectedPosts");
        QTest::addColumn<QStringList>("speakersAfter");
        QTest::addColumn<QStringList>("targetsAfter");

        const QString church = QStringLiteral(R"(POST api/settings {"church":"Riverside Ward"})");
        const QString meetingEnFr = QStringLiteral(R"(POST api/settings {"meeting":{"speakers":["en"],"targets":["fr"]}})");
        const QString downloadEnFr = QStringLiteral(R"(POST api/packages/download {"languages":["en","fr"]})");
        const QString downloadEn = QStringLiteral(R"(POST api/packages/download {"languages":["en"]})");
        const QStringList enFr{QStringLiteral("en"), QStringLiteral("fr")};
        const QStringList en{QStringLiteral("en")};
        const QStringList fr{QStringLiteral("fr")};

        QTest::newRow("set up") << QJsonObject() << QJsonObject() << enFr << false
                                << QStringList{church, meetingEnFr, downloadEnFr} << en << fr;
        QTest::newRow("set up, English asked for once already, not installed")
            << QJsonObject() << QJsonObject() << QStringList{QStringLiteral("speech")} << true
            << QStringList{church, meetingEnFr, downloadEnFr} << en << fr;
        QTest::newRow("set up, English missing")
            << QJsonObject() << QJsonObject() << QStringList{QStringLiteral("speech"), QStringLiteral("fr")} << false
            << QStringList{church, meetingEnFr, downloadEnFr, downloadEn} << en << fr;
        QTest::newRow("set up, meeting not picked: the engine's meeting is adopted")
            << QJsonObject{{QStringLiteral("meetingPicked"), false}}
            << QJsonObject{{QStringLiteral("meeting"),
                            meeting({QStringLiteral("es")}, {QStringLiteral("fr"), QStringLiteral("pt")})}}
            << enFr << false
            << QStringList{church, QStringLiteral(R"(POST api/settings {"meeting":{"speakers":["es"],"targets":["fr","pt"]}})"),
                           QStringLiteral(R"(POST api/packages/download {"languages":["es","fr","pt"]})")}
            << QStringList{QStringLiteral("es")} << QStringList{QStringLiteral("fr"), QStringLiteral("pt")};
        QTest::newRow("set up, meeting not picked, engine's meeting half empty")
            << QJsonObject{{QStringLiteral("meetingPicked"), false}}
            << QJsonObject{{QStringLiteral("meeting"), meeting({QStringLiteral("es")}, {})}} << enFr << false
            << QStringList{church, meetingEnFr, downloadEnFr} << en << fr;
        QTest::newRow("not set up, no language chosen, no name")
            << QJsonObject{{QStringLiteral("setupDone"), false},
                           {QStringLiteral("languagesPicked"), false},
                           {QStringLiteral("church"), QString()}}
            << QJsonObject() << QStringList{QStringLiteral("speech")} << false << QStringList{downloadEn} << en << fr;
        // English is still downloading when it is looked at: it is asked for once more.
        QTest::newRow("not set up, languages chosen")
            << QJsonObject{{QStringLiteral("setupDone"), false}} << QJsonObject() << QStringList{QStringLiteral("speech")}
            << false << QStringList{church, downloadEnFr, downloadEn} << en << fr;
    }

    void engineStartedSequence()
    {
        QFETCH(QJsonObject, profileChanges);
        QFETCH(QJsonObject, engineSettings);
        QFETCH(QStringList, installed);
        QFETCH(bool, englishAskedBefore);
        QFETCH(QStringList, expectedPosts);
        QFETCH(QStringList, speakersAfter);
        QFETCH(QStringList, targetsAfter);

        Profile profile = ModelTesting::setUpProfile();
        profile.setupDone = profileChanges.value(QStringLiteral("setupDone")).toBool(profile.setupDone);
        profile.meetingPicked = profileChanges.value(QStringLiteral("meetingPicked")).toBool(profile.meetingPicked);
        profile.languagesPicked = profileChanges.value(QStringLiteral("languagesPicked")).toBool(profile.languagesPicked);
        profile.church = profileChanges.value(QStringLiteral("church")).toString(profile.church);
        profile.save();
        seedEngine(engineSettings, installed);
        if (englishAskedBefore)
            preferences().setValue(QStringLiteral("EnglishDownloadedOnce"), true);

        ModelRig rig;
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QTRY_COMPARE_WITH_TIMEOUT(posts(), expectedPosts, 15000);
        QTRY_VERIFY(preferences().value(QStringLiteral("EnglishDownloadedOnce")).toBool());
        QTest::qWait(300);
        QCOMPARE(posts(), expectedPosts);
        QCOMPARE(rig.model().profile().speakers, speakersAfter);
        QCOMPARE(rig.model().profile().targets, targetsAfter);
        QVERIFY(rig.model().profile().meetingPicked || !rig.model().profile().setupDone);
        const std::optional<Profile> saved = Profile::fromJson([] {
            QFile file(Profile::url());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        QVERIFY(saved);
        QCOMPARE(saved->targets, targetsAfter);
    }

    // English is asked for only once the engine has listed its packages.
    void englishNotAskedWhileNothingIsListed()
    {
        ModelRig rig;
        runTask(rig.model().downloadEnglishOnce());
        QVERIFY(!preferences().contains(QStringLiteral("EnglishDownloadedOnce")));
    }

    // checkKey: missing without a key, bad with the check's text, ok for a good key.
    void keyStateAtStartUp_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QString() << int(KeyState::Missing) << QString();
        QTest::newRow("good") << StandinHub::validKey() << int(KeyState::Ok) << QString();
        QTest::newRow("forbidden") << StandinHub::forbiddenKey() << int(KeyState::Bad)
                                   << QStringLiteral("This key is not allowed to use the API (check the workspace).");
    }

    void keyStateAtStartUp()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (!key.isEmpty())
            ModelTesting::storeSecret(Keychain::Item::apiKey, key);
        ModelRig rig;
        runTask(rig.model().checkKey());
        QCOMPARE(int(rig.model().keyState().kind()), kind);
        QCOMPARE(rig.model().keyState().message(), message);
    }

    // The hub no longer knows this computer: it is signed out and told so.
    void disconnectedDeviceIsSignedOut()
    {
        ModelTesting::storeSecret(Keychain::Item::deviceToken, QStringLiteral("a-token-the-hub-forgot"));
        ModelTesting::storeSecret(Keychain::Item::apiKey, StandinHub::validKey());
        ModelTesting::setUpProfile();
        preferences().setValue(QStringLiteral("OnboardingStep"), QStringLiteral("microphone"));
        ModelRig rig;
        runTask(rig.model().checkDevice());
        QCOMPARE(rig.model().message(),
                 std::optional<QString>(
                     QStringLiteral("This Mac was disconnected from the congregation. Set it up again to publish meetings.")));
        QVERIFY(!KeychainTesting::get(Keychain::Item::deviceToken));
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(StandinHub::validKey()));
        QVERIFY(!preferences().contains(QStringLiteral("OnboardingStep")));
        QVERIFY(!rig.model().profile().setupDone);
        QVERIFY(rig.model().profile().slug.isEmpty());
        QCOMPARE(Profile::load().setupDone, false);
        QCOMPARE(rig.model().profile().targets, QStringList{QStringLiteral("fr")});
        // The engine restarts without the hub link.
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 1, 30000);
        QVERIFY(!StandinEngine::launches()
                     .first()
                     .value(QStringLiteral("env"))
                     .toObject()
                     .contains(QStringLiteral("VORLUNE_DEVICE_TOKEN")));
    }

    void billingIsKeptAndItsModeRemembered()
    {
        ModelTesting::storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        ModelTesting::setUpProfile();
        ModelRig rig;
        QSignalSpy spy(&rig.model(), &AppModel::billingChanged);
        runTask(rig.model().refreshBilling());
        QVERIFY(rig.model().billing().has_value());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(preferences().value(QStringLiteral("HubBilling")).toString(), rig.model().billing()->modeName);
        QCOMPARE(hub.requests(QStringLiteral("GET /api/vl/billing")).size(), 1);
        // Not set up: nothing is asked.
        Profile profile = rig.model().profile();
        profile.setupDone = false;
        rig.model().setProfile(profile);
        runTask(rig.model().refreshBilling());
        QCOMPARE(hub.requests(QStringLiteral("GET /api/vl/billing")).size(), 1);
    }
};

VORLUNE_TEST_MAIN(TestEngineStartUp)
#include "tst_enginestartup.moc"
