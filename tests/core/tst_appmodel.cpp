#include "ModelTesting.h"
#include "ModelWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/Clock.h"
#include "hub/HubAddress.h"
#include "hub/client/VendorAPI.h"
#include "system/MicMonitor.h"
#include "system/ScreenWatch.h"

#include <algorithm>
#include <limits>

using namespace ModelTesting;
using namespace std::chrono_literals;

namespace {
// The shortest time between two consecutive requests, in seconds.
double shortestGap(const QList<StandinRequest> &requests)
{
    double shortest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < requests.size(); ++i)
        shortest = std::min(shortest, requests.at(i).time - requests.at(i - 1).time);
    return shortest;
}
}

// The model's status followers, its tick, sharing and listener counts and the
// microphone preview, with the real engine host running the stand-in engine
// and the real hub client talking to the stand-in hub.
class TestAppModel : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, 0.05); }

    void init()
    {
        ModelWorld::fresh(hub);
        VendorAPI::setAddressForTests(hub.url());
    }

    void cleanup() { Clock::reset(); }

    void noProfileFileGivesDefaultsAndSavesNothing()
    {
        ModelRig rig;
        QCOMPARE(rig.model().profile().speakers, QStringList{QStringLiteral("en")});
        QCOMPARE(rig.model().profile().setupDone, false);
        QCOMPARE(rig.model().keyState(), KeyState::unknown());
        QVERIFY(!rig.model().hubReachable());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(Profile::url()));
    }

    // The engine's own meeting flows into the profile, but not the first one seen.
    void followEngineMeetingAfterTheFirstSeen()
    {
        ModelTesting::setUpProfile();
        // The engine starts with a meeting of its own; the start-up sequence then posts the profile's.
        seedEngine(QJsonObject{{QStringLiteral("meeting"), meeting({QStringLiteral("es")}, {QStringLiteral("pt")})}},
                   {QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr")});
        ModelRig rig;
        int saves = 0;
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.engine().status() && rig.engine().status()->meeting
                    && rig.engine().status()->meeting->targets == QStringList{QStringLiteral("fr")});
        QCOMPARE(rig.model().profile().speakers, QStringList{QStringLiteral("en")});
        QCOMPARE(rig.model().profile().targets, QStringList{QStringLiteral("fr")});
        connect(&rig.model(), &AppModel::profileChanged, this, [&] { ++saves; });

        // Another client changes the engine's meeting: the profile follows and is saved.
        const QJsonObject otherMeeting{
            {QStringLiteral("meeting"), meeting({QStringLiteral("de")}, {QStringLiteral("fr"), QStringLiteral("uk")})}};
        QCOMPARE(postToEngine(rig.engine(), QStringLiteral("api/settings"), otherMeeting), 200);
        QTRY_COMPARE_WITH_TIMEOUT(rig.model().profile().targets, (QStringList{QStringLiteral("fr"), QStringLiteral("uk")}),
                                  conditionDeadline);
        QCOMPARE(rig.model().profile().speakers, QStringList{QStringLiteral("de")});
        QCOMPARE(Profile::load().targets, (QStringList{QStringLiteral("fr"), QStringLiteral("uk")}));
        QCOMPARE(saves, 1);

        // A meeting with an empty side is remembered but not written.
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"), QJsonObject{{QStringLiteral("meeting"), meeting({QStringLiteral("vi")}, {})}}}});
        QTRY_VERIFY(rig.engine().status()->meeting->targets.isEmpty());
        QTest::qWait(200);
        QCOMPARE(rig.model().profile().speakers, QStringList{QStringLiteral("de")});
        QCOMPARE(saves, 1);
    }

    // Two choices in a row: while the second is on its way, the engine reports the first, which
    // is not a change of its own and must not replace the operator's latest choice.
    void choiceNotUndoneByTheOneBeforeIt()
    {
        ModelTesting::setUpProfile();
        ModelRig rig;
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.engine().status() && rig.engine().status()->meeting
                    && rig.engine().status()->meeting->speakers == rig.model().profile().speakers);
        // Each meeting post lands late, so statuses showing the first choice come in while the
        // second waits its turn.
        StandinEngine::setBehaviour(
            {{QStringLiteral("routes"),
              QJsonObject{{QStringLiteral("POST api/settings"), QJsonObject{{QStringLiteral("delay"), 1.5}}}}}});
        QList<QStringList> chosen;
        connect(&rig.model(), &AppModel::profileChanged, this, [&] { chosen.append(rig.model().profile().speakers); });

        rig.model().setMeeting({QStringLiteral("es")}, {QStringLiteral("fr")});
        rig.model().setMeeting({QStringLiteral("de")}, {QStringLiteral("fr")});
        QTRY_VERIFY_WITH_TIMEOUT(rig.engine().status()->meeting->speakers == QStringList{QStringLiteral("de")},
                                 conditionDeadline);
        // A few statuses more, each a chance to take the first choice back.
        auto statuses = [] {
            const QList<QJsonObject> all = StandinEngine::requests();
            return std::count_if(all.begin(), all.end(), [](const QJsonObject &request) {
                return request.value(QStringLiteral("path")).toString() == QStringLiteral("api/status");
            });
        };
        const auto seen = statuses();
        QTRY_VERIFY(statuses() >= seen + 3);
        QCOMPARE(chosen, (QList<QStringList>{{QStringLiteral("es")}, {QStringLiteral("de")}}));
        QCOMPARE(Profile::load().speakers, QStringList{QStringLiteral("de")});
    }

    // The first meeting seen is only remembered, even when it differs from the profile.
    void firstEngineMeetingIsOnlyRemembered()
    {
        Profile profile = ModelTesting::setUpProfile();
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"),
              QJsonObject{{QStringLiteral("meeting"), meeting({QStringLiteral("ru")}, {QStringLiteral("uk")})}}}});
        ModelRig rig;
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.engine().status().has_value());
        QTest::qWait(300);
        QCOMPARE(rig.model().profile().speakers, profile.speakers);
        QCOMPARE(rig.model().profile().targets, profile.targets);
    }

    // The tick probes the hub every 10 s until it answers, then about every minute.
    void hubProbeCadence()
    {
        // 10 s ticks are 0.5 s here; the 9 s and 59 s thresholds 0.45 s and 2.95 s. The cadence is
        // read from the gaps between the probes' arrivals at the hub, against 1.5 s: three ticks
        // away from either cadence, so that a busy machine stretching a gap does not decide it.
        const double threeTicks = 1.5;
        hub.setAnswer(QStringLiteral("GET /health"), {{QStringLiteral("status"), 503}});
        ModelRig rig;
        auto probes = [&] { return hub.requests(QStringLiteral("GET /health")); };

        // Unreachable: a probe at every tick.
        QTRY_VERIFY(probes().size() >= 8);
        QCOMPARE(rig.model().hubReachable(), std::optional<bool>(false));
        const double unreachableGap = shortestGap(probes());
        QVERIFY2(unreachableGap < threeTicks, qPrintable(QString::number(unreachableGap)));

        // Reachable: a probe about every sixth tick.
        hub.clearAnswers();
        QTRY_COMPARE(rig.model().hubReachable(), std::optional<bool>(true));
        hub.clearRequests();
        QTRY_VERIFY(probes().size() >= 2);
        const double reachableGap = shortestGap(probes());
        QVERIFY2(reachableGap > threeTicks, qPrintable(QString::number(reachableGap)));
    }

    // Keep-awake follows the pipeline; the tick releases it once the engine is gone.
    void keepAwakeReleasedByTheTickWhenTheEngineIsGone()
    {
        ModelTesting::setUpProfile();
        seedReady();
        ModelRig rig;
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QCOMPARE(postToEngine(rig.engine(), QStringLiteral("api/start"),
                              QJsonObject{{QStringLiteral("source"), QStringLiteral("mic")}}),
                 200);
        QTRY_COMPARE_WITH_TIMEOUT(rig.portal().held(), 2, conditionDeadline);
        // The clock starts at the engine's own start instant.
        QVERIFY(rig.model().meetingStarted().has_value());
        QCOMPARE(rig.model().meetingStarted()->toSecsSinceEpoch(), qint64(*rig.engine().status()->pipeline.started_at));
        // From then on the time it has run is measured as time passes: the wall clock set back an
        // hour or forward two changes neither it nor the start date.
        const QDateTime started = *rig.model().meetingStarted();
        const auto elapsed = [&rig] { return rig.model().meetingElapsed().value_or(-1h); };
        const std::chrono::milliseconds first = elapsed();
        const auto near = [&](std::chrono::milliseconds expected) {
            const std::chrono::milliseconds now = elapsed();
            return now >= expected && now < expected + 60s;
        };
        QVERIFY2(first >= -2s && first < 60s, qPrintable(QString::number(first.count())));
        Clock::shiftWall(-1h);
        QVERIFY(near(first));
        Clock::pass(10min);
        QVERIFY(near(first + 10min));
        Clock::shiftWall(3h);
        QVERIFY(near(first + 10min));
        QCOMPARE(rig.model().meetingStarted(), std::optional<QDateTime>(started));

        rig.engine().stop();
        QTRY_COMPARE_WITH_TIMEOUT(rig.portal().held(), 0, conditionDeadline);
    }

    // One notification per microphone-warning episode.
    void micWarningNotifiesOncePerEpisode()
    {
        ModelTesting::setUpProfile();
        seedReady();
        ModelRig rig;
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        StandinEngine::setBehaviour({{QStringLiteral("mic_warning"), QStringLiteral("No sound for 30 s.")}});
        QTest::qWait(300);
        QCOMPARE(rig.notifications().shown.size(), 0); // no meeting yet
        QCOMPARE(rig.model().micWarning(), std::nullopt);

        QCOMPARE(postToEngine(rig.engine(), QStringLiteral("api/start"),
                              QJsonObject{{QStringLiteral("source"), QStringLiteral("mic")}}),
                 200);
        QTRY_COMPARE_WITH_TIMEOUT(rig.notifications().shown.size(), 1, conditionDeadline);
        QCOMPARE(rig.notifications().shown.first().title, QStringLiteral("Vorlune: check the microphone"));
        QCOMPARE(rig.notifications().shown.first().body, QStringLiteral("No sound for 30 s."));
        QCOMPARE(rig.model().micWarning(), std::optional<QString>(QStringLiteral("No sound for 30 s.")));
        QCOMPARE(rig.model().micName(), std::optional<QString>(QStringLiteral("Built-in Microphone")));

        StandinEngine::setBehaviour({{QStringLiteral("mic_warning"), QStringLiteral("Still no sound.")}});
        QTRY_COMPARE(rig.model().micWarning(), std::optional<QString>(QStringLiteral("Still no sound.")));
        QTest::qWait(200);
        QCOMPARE(rig.notifications().shown.size(), 1);

        StandinEngine::setBehaviour({});
        QTRY_COMPARE(rig.model().micWarning(), std::nullopt);
        StandinEngine::setBehaviour({{QStringLiteral("mic_warning"), QStringLiteral("Sound stopped again.")}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.notifications().shown.size(), 2, conditionDeadline);
        QCOMPARE(rig.notifications().shown.last().body, QStringLiteral("Sound stopped again."));
    }

    // The preview runs only while a meter is shown in a visible window, the screens are awake and no meeting runs.
    void micPreviewRules()
    {
        ModelRig rig;
        AppModel &model = rig.model();
        model.meterAppeared();
        QVERIFY(!rig.input().capturing()); // the window is not visible yet
        model.setMainWindowVisible(true);
        QVERIFY(rig.input().capturing());
        QCOMPARE(rig.input().opened, QList<int>{-1}); // no engine settings: the default input

        model.meterAppeared();
        model.meterDisappeared();
        QVERIFY(rig.input().capturing());
        model.meterDisappeared();
        QVERIFY(!rig.input().capturing());
        model.meterDisappeared(); // a spurious extra one
        model.meterAppeared();
        QVERIFY(rig.input().capturing());

        Q_EMIT rig.screens().screensSlept();
        QVERIFY(!rig.input().capturing());
        Q_EMIT rig.screens().screensWoke();
        QVERIFY(rig.input().capturing());
        Q_EMIT rig.screens().sessionResigned();
        QVERIFY(!rig.input().capturing());
        Q_EMIT rig.screens().sessionActivated();
        QVERIFY(rig.input().capturing());

        model.setMainWindowVisible(false);
        QVERIFY(!rig.input().capturing());
    }

    // The preview listens to the engine's chosen input when it is connected, else to the default one.
    void micPreviewFollowsTheChosenInput()
    {
        ModelTesting::setUpProfile();
        seedReady();
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.engine().settings().has_value());
        model.setMainWindowVisible(true);
        model.meterAppeared();
        QCOMPARE(rig.input().opened, QList<int>{-1});

        runTask(model.chooseInput(QStringLiteral("USB Audio CODEC")));
        QCOMPARE(rig.engine().settings()->settings.audio.input_device, QStringLiteral("USB Audio CODEC"));
        QCOMPARE(rig.input().opened, (QList<int>{-1, 1}));
        QCOMPARE(model.missingInput(), std::nullopt);

        runTask(model.chooseInput(QStringLiteral("Gone Microphone")));
        QCOMPARE(model.missingInput(), std::optional<QString>(QStringLiteral("Gone Microphone")));
        QCOMPARE(rig.input().opened, (QList<int>{-1, 1, -1}));
        QCOMPARE(posts().filter(QStringLiteral("audio")),
                 (QStringList{
                     QStringLiteral(R"(POST api/settings {"audio":{"input_channel":0,"input_device":"USB Audio CODEC"}})"),
                     QStringLiteral(R"(POST api/settings {"audio":{"input_channel":0,"input_device":"Gone Microphone"}})")}));

        // During a meeting the preview stays off.
        QCOMPARE(postToEngine(rig.engine(), QStringLiteral("api/start"),
                              QJsonObject{{QStringLiteral("source"), QStringLiteral("mic")}}),
                 200);
        QTRY_VERIFY(model.meetingRunning());
        model.refreshPreview();
        const qsizetype opens = rig.input().opened.size();
        model.startMicPreview();
        QCOMPARE(rig.input().opened.size(), opens);
    }

    // Sharing: the engine keeps the mode; outside a meeting it restarts with the matching listener address.
    void sharingModeAndListenerAddress()
    {
        ModelTesting::setUpProfile();
        seedReady();
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.engine().settings().has_value());
        QVERIFY(!model.localSharing());
        QCOMPARE(model.listenerURL(), std::optional<QUrl>(AppPaths::hubPage(QStringLiteral("riverside"))));

        runTask(model.setSharing(true));
        QVERIFY(model.localSharing());
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 2, 30000);
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.engine().status() && rig.engine().status()->listener_url);
        const QUrl local(*rig.engine().status()->listener_url);
        QCOMPARE(model.listenerURL(), std::optional<QUrl>(local));

        // A restart now hands the engine its own local address.
        model.restartEngine();
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 3, 30000);
        QCOMPARE(StandinEngine::launches()
                     .last()
                     .value(QStringLiteral("env"))
                     .toObject()
                     .value(QStringLiteral("VORLUNE_LISTENER_URL"))
                     .toString(),
                 local.toString());

        // During a meeting the mode is stored without a restart.
        WAIT_RUNNING(rig.engine());
        QCOMPARE(postToEngine(rig.engine(), QStringLiteral("api/start"),
                              QJsonObject{{QStringLiteral("source"), QStringLiteral("mic")}}),
                 200);
        QTRY_VERIFY(model.meetingRunning());
        runTask(model.setSharing(false));
        QVERIFY(!model.localSharing());
        QTest::qWait(300);
        QCOMPARE(StandinEngine::launches().size(), 3);
    }

    // Listener counts by sharing mode, from the engine's status.
    void listenerCounts()
    {
        ModelTesting::setUpProfile();
        ModelRig rig;
        AppModel &model = rig.model();
        QCOMPARE(model.listeners(), 0);
        QCOMPARE(model.listeners(QStringLiteral("fr")), std::optional<qint64>(0));
        model.launch();
        WAIT_RUNNING(rig.engine());

        auto patch = [&](const QJsonObject &status) {
            StandinEngine::setBehaviour({{QStringLiteral("status_patch"), status}});
        };
        const QJsonObject hubLinked{
            {QStringLiteral("client"),
             QJsonObject{
                 {QStringLiteral("listeners"), QJsonObject{{QStringLiteral("stream"), 1}, {QStringLiteral("captions"), 5}}},
                 {QStringLiteral("listeners_by_lang"),
                  QJsonObject{
                      {QStringLiteral("fr"), QJsonObject{{QStringLiteral("stream"), 0}, {QStringLiteral("captions"), 4}}}}}}}};
        patch({{QStringLiteral("sharing"), QStringLiteral("cloud")}, {QStringLiteral("engine"), hubLinked}});
        QTRY_COMPARE(model.listeners(), 5);
        QCOMPARE(model.listeners(QStringLiteral("fr")), std::optional<qint64>(4));
        QCOMPARE(model.listeners(QStringLiteral("es")), std::nullopt); // somebody listens, none in Spanish reported

        const QJsonObject channels{
            {QStringLiteral("fr"),
             QJsonObject{
                 {QStringLiteral("listeners"), QJsonObject{{QStringLiteral("stream"), 1}, {QStringLiteral("captions"), 2}}}}}};
        runTask(model.setSharing(true)); // restarts the engine in local sharing
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 2, 30000);
        WAIT_RUNNING(rig.engine());
        patch({{QStringLiteral("sharing"), QStringLiteral("local")},
               {QStringLiteral("listeners"), QJsonObject{{QStringLiteral("stream"), 3}, {QStringLiteral("captions"), 7}}},
               {QStringLiteral("pipeline"), QJsonObject{{QStringLiteral("channels"), channels}}}});
        QTRY_COMPARE(model.listeners(), 7);
        QCOMPARE(model.listeners(QStringLiteral("fr")), std::optional<qint64>(2));
        QCOMPARE(model.listeners(QStringLiteral("es")), std::nullopt);
    }

    // The power source is followed as it changes, and read again on every tick.
    void powerSource()
    {
        ModelRig rig;
        QSignalSpy spy(&rig.model(), &AppModel::onBatteryChanged);
        QVERIFY(!rig.model().onBattery());
        rig.setOnBattery(true);
        QTRY_VERIFY(rig.model().onBattery());
        QCOMPARE(spy.size(), 1);
        const QList<Check> checks = rig.model().checks();
        QVERIFY(std::any_of(checks.cbegin(), checks.cend(),
                            [](const Check &check) { return check.title == QLatin1String("On battery"); }));
        rig.setOnBattery(false);
        QTRY_VERIFY(!rig.model().onBattery());
        QCOMPARE(spy.size(), 2);
    }

    // changed() re-announces what the engine and the monitor announce, except the transcript and
    // the log, which change with every line.
    void changedForwardsTheParts()
    {
        ModelRig rig;
        QSignalSpy changed(&rig.model(), &AppModel::changed);
        Q_EMIT rig.engine().statusChanged();
        Q_EMIT rig.model().mic()->heardSoundChanged();
        QCOMPARE(changed.size(), 2);
        rig.model().setMessage(QStringLiteral("Something."));
        rig.model().setMessage(QStringLiteral("Something."));
        QCOMPARE(changed.size(), 3);
        Q_EMIT rig.engine().chunksChanged();
        Q_EMIT rig.engine().logChanged();
        Q_EMIT rig.engine().meetingIDChanged();
        Q_EMIT rig.engine().meetingTargetsChanged();
        QCOMPARE(changed.size(), 3);
    }
};

VORLUNE_TEST_MAIN(TestAppModel)
#include "tst_appmodel.moc"
