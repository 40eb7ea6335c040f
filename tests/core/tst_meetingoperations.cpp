#include "KeychainTesting.h"
#include "ModelTesting.h"
#include "ModelWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "hub/client/VendorAPI.h"

#include <QSettings>

using namespace ModelTesting;
using Role = AppModel::LanguageRole;

// Language choices, packages, the overrides file, starting and stopping a
// meeting and the readiness list, through the model against the stand-in
// engine and hub.
class TestMeetingOperations : public QObject {
    Q_OBJECT

    StandinHub hub;

    static QSettings preferences() { return QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")); }

    static Profile withLanguages(Profile profile, const QStringList &speakers, const QStringList &targets)
    {
        profile.speakers = speakers;
        profile.targets = targets;
        profile.save();
        return profile;
    }

    // Launches and waits until the engine-started sequence has asked for its packages.
    static void launchAndSettle(ModelRig &rig)
    {
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY_WITH_TIMEOUT(preferences().value(QStringLiteral("EnglishDownloadedOnce")).toBool(), 15000);
        QTRY_VERIFY(!rig.engine().packages().isEmpty());
    }

    static QString overridesPath() { return AppPaths::support() + QStringLiteral("/data/overrides.darwin.json"); }

    static QJsonObject readOverrides()
    {
        QFile file(overridesPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    static QString describe(const QList<Check> &checks)
    {
        QStringList rows;
        for (const Check &check : checks)
            rows.append(check.id + u':' + check.title);
        return rows.join(QStringLiteral(" / "));
    }

    // What an operation's outcome tells the operator: nothing when it is done, else its problem.
    static std::optional<QString> told(const TaskOutcome<Outcome<>> &run)
    {
        if (!run.finished || run.value->isDone())
            return std::nullopt;
        return run.value->problem() ? run.value->problem()->text : QStringLiteral("(stale)");
    }

    static std::optional<Check> row(const QList<Check> &checks, const QString &id)
    {
        for (const Check &check : checks) {
            if (check.id == id)
                return check;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, 0.05); }

    void init()
    {
        ModelWorld::fresh(hub);
        VendorAPI::setAddressForTests(hub.url());
    }

    void neededDownloadsKeepsOrderWithoutRepeats()
    {
        withLanguages(setUpProfile(), {QStringLiteral("en")},
                      {QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("fr")});
        ModelRig rig;
        QCOMPARE(rig.model().neededDownloads(), (QStringList{QStringLiteral("en"), QStringLiteral("fr")}));
        QVERIFY(rig.model().isOn(QStringLiteral("fr"), Role::Target));
        QVERIFY(!rig.model().isOn(QStringLiteral("fr"), Role::Speaker));
    }

    void toggleRefusesTheLastLanguage_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("last translation language")
            << int(Role::Target) << QStringLiteral("fr") << QStringLiteral("Keep at least one translation language.");
        QTest::newRow("last spoken language")
            << int(Role::Speaker) << QStringLiteral("en") << QStringLiteral("At least one language must be spoken.");
    }

    void toggleRefusesTheLastLanguage()
    {
        QFETCH(int, role);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        const Profile before = setUpProfile();
        ModelRig rig;
        QSignalSpy changed(&rig.model(), &AppModel::profileChanged);
        QCOMPARE(rig.model().toggle(code, Role(role)), std::optional<QString>(refusal));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(rig.model().profile().speakers, before.speakers);
        QCOMPARE(rig.model().profile().targets, before.targets);
    }

    void toggleOutsideAMeeting()
    {
        setUpProfile();
        seedReady();
        ModelRig rig;
        launchAndSettle(rig);
        const qsizetype seen = StandinEngine::requests().size();

        // Switched on whatever its package's state; the meeting is posted, then every needed package asked for.
        QCOMPARE(rig.model().toggle(QStringLiteral("es"), Role::Target), std::nullopt);
        QCOMPARE(rig.model().profile().targets, (QStringList{QStringLiteral("fr"), QStringLiteral("es")}));
        QVERIFY(rig.model().profile().meetingPicked && rig.model().profile().languagesPicked);
        QCOMPARE(Profile::load().targets, rig.model().profile().targets);
        QTRY_COMPARE(posts(seen),
                     (QStringList{QStringLiteral(R"(POST api/settings {"meeting":{"speakers":["en"],"targets":["fr","es"]}})"),
                                  QStringLiteral(R"(POST api/packages/download {"languages":["en","fr","es"]})")}));

        // Every occurrence goes.
        rig.model().setMeeting({QStringLiteral("en")}, {QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("fr")});
        QCOMPARE(rig.model().toggle(QStringLiteral("fr"), Role::Target), std::nullopt);
        QCOMPARE(rig.model().profile().targets, QStringList{QStringLiteral("es")});
        QCOMPARE(rig.model().toggle(QStringLiteral("de"), Role::Speaker), std::nullopt);
        QCOMPARE(rig.model().profile().speakers, (QStringList{QStringLiteral("en"), QStringLiteral("de")}));
    }

    // Before set-up a toggle saves and asks for packages but posts no meeting.
    void toggleBeforeSetUp()
    {
        Profile profile;
        profile.save();
        ModelRig rig;
        launchAndSettle(rig);
        const qsizetype seen = StandinEngine::requests().size();
        QCOMPARE(rig.model().toggle(QStringLiteral("pt"), Role::Target), std::nullopt);
        QTRY_COMPARE(posts(seen), QStringList{QStringLiteral(R"(POST api/packages/download {"languages":["en","fr","pt"]})")});
        QTest::qWait(200);
        QCOMPARE(posts(seen).size(), 1);
        QVERIFY(Profile::load().languagesPicked);
    }

    // During a meeting a language without a ready package is downloaded instead of switched on.
    void toggleDuringAMeeting()
    {
        setUpProfile();
        seedReady();
        ModelRig rig;
        launchAndSettle(rig);
        runTask(rig.model().startMeeting());
        QTRY_VERIFY(rig.model().meetingRunning());
        const qsizetype seen = StandinEngine::requests().size();

        QCOMPARE(rig.model().toggle(QStringLiteral("es"), Role::Target),
                 std::optional<QString>(QStringLiteral("Spanish is downloading. Switch it on when it's ready.")));
        QCOMPARE(rig.model().profile().targets, QStringList{QStringLiteral("fr")});
        QTRY_COMPARE(posts(seen), QStringList{QStringLiteral(R"(POST api/packages/download {"languages":["es"]})")});

        // A code the catalogue lacks is named by its code.
        QCOMPARE(rig.model().toggle(QStringLiteral("xx"), Role::Target),
                 std::optional<QString>(QStringLiteral("XX is downloading. Switch it on when it's ready.")));

        // Ready: switched on and posted at once.
        QCOMPARE(rig.model().toggle(QStringLiteral("en"), Role::Target), std::nullopt);
        QCOMPARE(rig.model().profile().targets, (QStringList{QStringLiteral("fr"), QStringLiteral("en")}));
        QTRY_VERIFY(
            posts(seen).contains(QStringLiteral(R"(POST api/settings {"meeting":{"speakers":["en"],"targets":["fr","en"]}})")));
    }

    void removeLanguageRefusesTheOnlyOne_data()
    {
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("only translation language")
            << QStringList{QStringLiteral("en")} << QStringList{QStringLiteral("fr")} << QStringLiteral("fr")
            << QStringLiteral("French is the meeting's only translation language: choose another one first.");
        QTest::newRow("only speaker language")
            << QStringList{QStringLiteral("en")} << QStringList{QStringLiteral("fr"), QStringLiteral("en")}
            << QStringLiteral("en")
            << QStringLiteral("English is the meeting's only speaker language: choose another one first.");
        QTest::newRow("only on both sides")
            << QStringList{QStringLiteral("es")} << QStringList{QStringLiteral("es")} << QStringLiteral("es")
            << QStringLiteral("Spanish is the meeting's only speaker language: choose another one first.");
    }

    void removeLanguageRefusesTheOnlyOne()
    {
        QFETCH(QStringList, speakers);
        QFETCH(QStringList, targets);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        withLanguages(setUpProfile(), speakers, targets);
        seedReady();
        ModelRig rig;
        launchAndSettle(rig);
        const auto outcome = runTask(rig.model().removeLanguage(code));
        QVERIFY(outcome.finished);
        QVERIFY(outcome.value->isRefused());
        QCOMPARE(told(outcome), std::optional<QString>(refusal));
        QVERIFY(engineRequests().filter(QStringLiteral("api/packages/remove")).isEmpty());
        QCOMPARE(rig.model().profile().targets, targets);
    }

    void removeLanguageAnswers()
    {
        withLanguages(setUpProfile(), {QStringLiteral("en")}, {QStringLiteral("fr"), QStringLiteral("es")});
        seedEngine(
            {},
            {QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("pt")});
        ModelRig rig;
        launchAndSettle(rig);

        // The engine refuses: its text.
        auto outcome = runTask(rig.model().removeLanguage(QStringLiteral("wo")));
        QVERIFY(outcome.value->isRefused());
        QCOMPARE(told(outcome), std::optional<QString>(QStringLiteral("Wolof is not installed.")));

        // On the meeting: removed from it, posted, and the list read again.
        qsizetype seen = StandinEngine::requests().size();
        outcome = runTask(rig.model().removeLanguage(QStringLiteral("es")));
        QVERIFY(outcome.value->isDone());
        QCOMPARE(rig.model().profile().targets, QStringList{QStringLiteral("fr")});
        QCOMPARE(Profile::load().targets, QStringList{QStringLiteral("fr")});
        QCOMPARE(rig.model().package(QStringLiteral("es"))->state, PackageState::Missing);
        QTRY_COMPARE(posts(seen),
                     (QStringList{QStringLiteral(R"(POST api/packages/remove {"language":"es"})"),
                                  QStringLiteral(R"(POST api/settings {"meeting":{"speakers":["en"],"targets":["fr"]}})"),
                                  QStringLiteral(R"(POST api/packages/download {"languages":["en","fr"]})")}));

        // On neither side: only the list is read again.
        seen = StandinEngine::requests().size();
        outcome = runTask(rig.model().removeLanguage(QStringLiteral("pt")));
        QVERIFY(outcome.value->isDone());
        QCOMPARE(rig.model().package(QStringLiteral("pt"))->state, PackageState::Missing);
        QTest::qWait(200);
        QCOMPARE(posts(seen), QStringList{QStringLiteral(R"(POST api/packages/remove {"language":"pt"})")});
        QCOMPARE(rig.model().profile().targets, QStringList{QStringLiteral("fr")});
    }

    void removeLanguageWithoutAnEngine()
    {
        withLanguages(setUpProfile(), {QStringLiteral("en")}, {QStringLiteral("fr"), QStringLiteral("es")});
        ModelRig rig;
        const auto outcome = runTask(rig.model().removeLanguage(QStringLiteral("es")));
        QVERIFY(outcome.value->isRefused());
        QCOMPARE(told(outcome), std::optional<QString>(QStringLiteral("Could not remove it.")));
        QCOMPARE(rig.model().profile().targets, (QStringList{QStringLiteral("fr"), QStringLiteral("es")}));
    }

    // A removal whose answer never came may have happened: not known, and the meeting keeps the
    // language. One answered after the engine was restarted changes nothing at all.
    void removalWithoutAnAnswer()
    {
        withLanguages(setUpProfile(), {QStringLiteral("en")}, {QStringLiteral("fr"), QStringLiteral("es")});
        seedEngine({}, {QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es")});
        ModelRig rig;
        launchAndSettle(rig);
        // Held past the request's deadline (10 s, the shortest a POST gets).
        StandinEngine::setBehaviour(
            {{QStringLiteral("routes"),
              QJsonObject{{QStringLiteral("POST api/packages/remove"), QJsonObject{{QStringLiteral("delay"), 14}}}}}});
        auto outcome = runTask(rig.model().removeLanguage(QStringLiteral("es")));
        QVERIFY(outcome.value->isUnknown());
        QCOMPARE(told(outcome), std::optional<QString>(QStringLiteral("The translation engine is not answering.")));
        QCOMPARE(rig.model().profile().targets, (QStringList{QStringLiteral("fr"), QStringLiteral("es")}));

        const qsizetype removals = engineRequests().filter(QStringLiteral("api/packages/remove")).size();
        QCoro::Task<Outcome<>> held = rig.model().removeLanguage(QStringLiteral("es"));
        QTRY_COMPARE(engineRequests().filter(QStringLiteral("api/packages/remove")).size(), removals + 1);
        rig.model().restartEngine();
        outcome = runTask(std::move(held));
        QVERIFY(outcome.value->isStale());
        QCOMPARE(rig.model().profile().targets, (QStringList{QStringLiteral("fr"), QStringLiteral("es")}));
    }

    // A language of the running meeting is not removed; the engine is not asked.
    void removalRefusedDuringTheMeeting()
    {
        withLanguages(setUpProfile(), {QStringLiteral("en")}, {QStringLiteral("fr"), QStringLiteral("es")});
        seedEngine({}, {QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es")});
        ModelRig rig;
        launchAndSettle(rig);
        QVERIFY(!rig.model().removalRefusal(QStringLiteral("es")));
        QVERIFY(runTask(rig.model().startMeeting()).value->isDone());
        QTRY_VERIFY(rig.model().meetingRunning());
        QCOMPARE(
            rig.model().removalRefusal(QStringLiteral("es")),
            std::optional<QString>(QStringLiteral("Spanish is in this meeting: switch it off first, or stop the meeting.")));
        QVERIFY(!rig.model().removalRefusal(QStringLiteral("pt")));
        const auto outcome = runTask(rig.model().removeLanguage(QStringLiteral("es")));
        QVERIFY(outcome.value->isRefused());
        QCOMPARE(told(outcome), rig.model().removalRefusal(QStringLiteral("es")));
        QVERIFY(engineRequests().filter(QStringLiteral("api/packages/remove")).isEmpty());
    }

    // Start, the clock, keep-awake, and stop.
    void startAndStopAMeeting()
    {
        setUpProfile();
        seedReady();
        ModelRig rig;
        AppModel &model = rig.model();
        model.setMainWindowVisible(true);
        model.meterAppeared();
        QVERIFY(rig.input().capturing());
        launchAndSettle(rig);
        runTask(model.chooseInput(QStringLiteral("USB Audio CODEC")));
        QTRY_VERIFY(model.canStart());
        model.setMessage(QStringLiteral("An old problem."));

        const QDateTime before = QDateTime::currentDateTimeUtc();
        const qsizetype seen = StandinEngine::requests().size();
        runTask(model.startMeeting());
        QVERIFY(!rig.input().capturing());
        QCOMPARE(model.message(), std::nullopt);
        QVERIFY(model.meetingStarted().has_value());
        QVERIFY(*model.meetingStarted() >= before.addMSecs(-1) && *model.meetingStarted() <= QDateTime::currentDateTimeUtc());
        QCOMPARE(posts(seen), QStringList{QStringLiteral(R"(POST api/start {"device":"USB Audio CODEC","source":"mic"})")});
        QTRY_VERIFY(model.meetingRunning());
        QTRY_COMPARE(rig.portal().held(), 2);
        // The clock set at the start stays when the engine reports its own start instant.
        const QDateTime started = *model.meetingStarted();
        QTest::qWait(150);
        QCOMPARE(model.meetingStarted(), std::optional<QDateTime>(started));
        // During a meeting the input and level rows are gone.
        QVERIFY(!row(model.checks(), QStringLiteral("level")));

        runTask(model.stopMeeting());
        QCOMPARE(model.meetingStarted(), std::nullopt);
        QCOMPARE(posts(seen).last(), QStringLiteral("POST api/stop {}"));
        QTRY_VERIFY(!model.meetingRunning());
        QTRY_COMPARE(rig.portal().held(), 0);
        QCOMPARE(rig.portal().granted(), 2);
    }

    void refusedStartShowsTheEnginesText()
    {
        setUpProfile();
        // French stays "downloading" for the whole test.
        seedEngine({}, {QStringLiteral("speech"), QStringLiteral("en")});
        StandinEngine::setBehaviour({{QStringLiteral("download_mb_per_s"), 0.001}});
        ModelRig rig;
        launchAndSettle(rig);
        QTRY_COMPARE(rig.model().package(QStringLiteral("fr"))->state, PackageState::Downloading);
        QCOMPARE(row(rig.model().checks(), QStringLiteral("models"))->title, QStringLiteral("Downloading languages…"));
        runTask(rig.model().startMeeting());
        QCOMPARE(rig.model().message(), std::optional<QString>(QStringLiteral("Download French before starting the meeting.")));
        QCOMPARE(rig.model().meetingStarted(), std::nullopt);
        QCOMPARE(rig.portal().granted(), 0);
    }

    void startWithoutAnEngine()
    {
        ModelRig rig;
        runTask(rig.model().startMeeting());
        QCOMPARE(rig.model().message(), std::optional<QString>(QStringLiteral("Could not start.")));
        QVERIFY(!rig.model().canStart());
        // Stopping without an engine still clears the clock.
        runTask(rig.model().stopMeeting());
        QCOMPARE(rig.model().meetingStarted(), std::nullopt);
    }

    // The end of set-up writes the meeting for the engine and keeps everything else in the file.
    void finishSetupWritesTheOverrides()
    {
        Profile profile;
        profile.speakers = {QStringLiteral("es")};
        profile.targets = {QStringLiteral("fr"), QStringLiteral("pt")};
        profile.save();
        QDir().mkpath(QFileInfo(overridesPath()).path());
        {
            QFile file(overridesPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"voice": {"fr": "gilles"}, "languages": ["fr"], "meeting": {"old": true}, "port": 8765})");
        }
        ModelRig rig;
        rig.model().finishSetup();

        const QJsonObject written = readOverrides();
        QCOMPARE(written.value(QStringLiteral("voice")).toObject(),
                 (QJsonObject{{QStringLiteral("fr"), QStringLiteral("gilles")}}));
        QCOMPARE(written.value(QStringLiteral("port")).toInt(), 8765);
        QVERIFY(!written.contains(QStringLiteral("languages")));
        QCOMPARE(written.value(QStringLiteral("meeting")).toObject(),
                 (QJsonObject{{QStringLiteral("speakers"), QJsonArray{QStringLiteral("es")}},
                              {QStringLiteral("targets"), QJsonArray{QStringLiteral("fr"), QStringLiteral("pt")}},
                              {QStringLiteral("auto_en"), false}}));

        const Profile saved = Profile::load();
        QVERIFY(saved.setupDone && saved.meetingPicked && saved.approved);
        // The engine starts again, and reads the meeting from the file.
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 1, 30000);
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.engine().settings() && rig.engine().settings()->settings.meeting);
        QCOMPARE(rig.engine().settings()->settings.meeting->targets, (QStringList{QStringLiteral("fr"), QStringLiteral("pt")}));
    }

    void writeMeetingOverAFileThatIsNoObject_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{ not json");
        QTest::newRow("an array") << QByteArray(R"([{"meeting": 1}])");
    }

    void writeMeetingOverAFileThatIsNoObject()
    {
        QFETCH(QByteArray, content);
        setUpProfile();
        QDir().mkpath(QFileInfo(overridesPath()).path());
        {
            QFile file(overridesPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ModelRig rig;
        rig.model().writeMeeting();
        QCOMPARE(readOverrides().keys(), QStringList{QStringLiteral("meeting")});
    }

    // The readiness list as the model builds it from the engine, the key and the hub.
    void readinessThroughTheModel()
    {
        setUpProfile();
        seedReady();
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"), QJsonObject{{QStringLiteral("claude_access"), QStringLiteral("key")}}}});
        ModelRig rig;
        AppModel &model = rig.model();
        int opened = 0;
        QObject::connect(&model, &AppModel::settingsRequested, [&] { ++opened; });

        // Before the engine answers: no status and no key stored (once looked at): on credit; the engine row waits.
        QCOMPARE(row(model.checks(), QStringLiteral("key"))->title, QStringLiteral("Checking the API key…"));
        runTask(model.checkKey());
        QCOMPARE(describe(model.checks()),
                 QStringLiteral("mic:Microphone allowed / level:No sound yet / power:Plugged in / net:Internet connected / "
                                "key:Translation on Vorlune credit / engine:Starting the translation engine…"));
        QCOMPARE(model.problems(), 0);
        QVERIFY(!model.canStart());

        // The engine reports its own key while none is stored.
        launchAndSettle(rig);
        QTRY_COMPARE(model.hubReachable(), std::optional<bool>(true));
        QTRY_COMPARE(describe(model.checks()),
                     QStringLiteral("mic:Microphone allowed / level:No sound yet / power:Plugged in / net:Internet connected / "
                                    "key:No API key / models:Languages downloaded"));
        QCOMPARE(model.problems(), 1);
        QVERIFY(!model.canStart());
        const std::optional<Check> key = row(model.checks(), QStringLiteral("key"));
        QCOMPARE(key->action->title, QStringLiteral("Settings…"));
        key->action->run();
        QCOMPARE(preferences().value(QStringLiteral("settingsTab")).toString(), QStringLiteral("ai"));
        QCOMPARE(opened, 1);

        // On credit: nothing blocks.
        StandinEngine::setBehaviour({});
        QTRY_VERIFY(model.canStart());
        QCOMPARE(model.problems(), 0);

        // A failed download blocks; its button asks again for every needed package.
        StandinEngine::setBehaviour({{QStringLiteral("download_fail"), true}});
        QCOMPARE(rig.model().toggle(QStringLiteral("es"), Role::Target), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(rig.model().package(QStringLiteral("es"))->state, PackageState::Failed, 15000);
        QCOMPARE(row(model.checks(), QStringLiteral("models"))->title, QStringLiteral("Languages not downloaded"));
        QCOMPARE(row(model.checks(), QStringLiteral("models"))->detail, QStringLiteral("Spanish"));
        QCOMPARE(model.downloads().size(), 1);
        QCOMPARE(model.downloads().first().id, QStringLiteral("es"));
        QVERIFY(!model.canStart());
        const qsizetype seen = StandinEngine::requests().size();
        row(model.checks(), QStringLiteral("models"))->action->run();
        QTRY_COMPARE(posts(seen), QStringList{QStringLiteral(R"(POST api/packages/download {"languages":["en","fr","es"]})")});
    }

    // A key the vendor refuses shows its message.
    void readinessOfARefusedKey()
    {
        if (!KeychainTesting::set(Keychain::Item::apiKey, StandinHub::forbiddenKey()))
            QSKIP("the Secret Service is not available: run the tests inside dbus-run-session with an unlocked keyring");
        setUpProfile();
        seedReady();
        ModelRig rig;
        launchAndSettle(rig);
        QTRY_COMPARE(rig.model().keyState().kind(), KeyState::Bad);
        QTRY_COMPARE(row(rig.model().checks(), QStringLiteral("key"))->title, QStringLiteral("API key problem"));
        QCOMPARE(row(rig.model().checks(), QStringLiteral("key"))->detail,
                 QStringLiteral("This key is not allowed to use the API (check the workspace)."));
    }
};

VORLUNE_TEST_MAIN(TestMeetingOperations)
#include "tst_meetingoperations.moc"
