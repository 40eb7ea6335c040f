// The status poll against the stand-in engine: the first answer of a launch,
// unreadable answers and an engine that does not answer, the cadence, the
// package refresh rule, republishing only what changed, the start time-out and
// meeting ids in the status.

#include "ClientTesting.h"
#include "TestEnvironment.h"

#include "base/TimeScale.h"
#include "engine/client/EngineRequests.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

#include <csignal>

using namespace ClientTesting;

namespace {
// Seconds between consecutive requests of a path, from the stand-in's record.
QList<double> gaps(const QList<QJsonObject> &requests)
{
    QList<double> found;
    for (qsizetype i = 1; i < requests.size(); ++i)
        found.append(requests.at(i).value("time").toDouble() - requests.at(i - 1).value("time").toDouble());
    return found;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

bool meetingRunning(const Engine &engine)
{
    return engine.status() && engine.status()->pipeline.running;
}
}

class TestEnginePoll : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TimeScale::setFactor(0.05);
        StandinEngine::reset();
    }

    void cleanup()
    {
        if (m_engine)
            m_engine->stop();
        m_engine.reset();
    }

    void firstAnswerRunsItsStepsInOrder()
    {
        // A slow settings load, so that the feed's opening shows up while the load is still waiting.
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"api/state", QJsonObject{{"delay", 0.3}}}}}});
        Engine &engine = make();
        engine.setPackageLanguages({"fr"});
        QStringList steps;
        qint64 onRunningAt = 0;
        bool settingsLoaded = false, statusPublished = true, packagesPublished = true;
        QObject scope; // the connections end with this function
        connect(&engine, &Engine::stateChanged, &scope, [&] { steps << "state " + QString(stateName(engine)); });
        connect(&engine, &Engine::settingsChanged, &scope, [&] { steps << "settings"; });
        connect(&engine, &Engine::statusChanged, &scope, [&] { steps << "status"; });
        connect(&engine, &Engine::packagesChanged, &scope, [&] { steps << "packages"; });
        engine.setOnRunning([&, alive = QPointer<QObject>(&scope)] {
            if (!alive)
                return;
            steps << "onRunning";
            onRunningAt = QDateTime::currentMSecsSinceEpoch();
            settingsLoaded = engine.settings().has_value();
            statusPublished = engine.status().has_value();
            packagesPublished = !engine.packages().isEmpty();
        });
        engine.start({});
        QTRY_VERIFY_WITH_TIMEOUT(!engine.packages().isEmpty(), conditionDeadline);
        QCOMPARE(steps, (QStringList{"state starting", "state running", "settings", "onRunning", "status", "packages"}));
        QVERIFY(settingsLoaded);
        QVERIFY(!statusPublished);
        QVERIFY(!packagesPublished);

        // The feed was opened before the settings answer came, so before onRunning.
        const QList<QJsonObject> opened = feedEvents("open");
        QVERIFY(!opened.isEmpty());
        QVERIFY(opened.first().value("time").toDouble() * 1000 < double(onRunningAt));
        const QStringList asked = paths(StandinEngine::requests());
        QVERIFY(asked.indexOf("api/state") > asked.indexOf("api/status"));
        QVERIFY(asked.indexOf("api/packages") > asked.indexOf("api/state"));
    }

    void unreadableStatusKeepsTheLastOne_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        // Whether the stand-in still serves its test controls (and so the feed) meanwhile.
        QTest::addColumn<bool>("feedGoesOn");
        QTest::newRow("status the reading rules refuse") << QJsonObject{{"status_unreadable", true}} << true;
        QTest::newRow("not JSON") << QJsonObject{{"bad_json", true}} << true;
        QTest::newRow("status 500")
            << QJsonObject{{"routes",
                            QJsonObject{{"api/status", QJsonObject{{"status", 500}, {"body", QJsonObject{{"detail", "x"}}}}}}}}
            << true;
        QTest::newRow("status that hangs") << QJsonObject{{"routes", QJsonObject{{"api/status", QJsonObject{{"hang", true}}}}}}
                                           << true;
        QTest::newRow("no answer at all") << QJsonObject{{"never_answer", true}} << false;
    }

    // A running engine without a readable status for a few seconds is not answering. Its last
    // status stays (a meeting it reported may well go on), nothing else it published changes, the
    // poll keeps asking, and the next readable status ends it.
    void unreadableStatusKeepsTheLastOne()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(bool, feedGoesOn);
        Engine &engine = make();
        engine.setPackageLanguages({"fr"});
        engine.start({});
        QTRY_VERIFY_WITH_TIMEOUT(engine.status() && engine.settings() && !engine.packages().isEmpty(), conditionDeadline);
        QVERIFY(feedConnected(engine));
        QVERIFY(push(engine, {chunk(1, "m1"), QJsonObject{{"type", "log"}, {"text", "kept"}}}));
        QTRY_COMPARE(engine.log().size(), 1);
        const auto status = engine.status();
        const auto settings = engine.settings();
        const auto packages = engine.packages();
        const int launches = StandinEngine::launches().size();
        QSignalSpy states(&engine, &Engine::stateChanged);
        QSignalSpy statuses(&engine, &Engine::statusChanged);
        QSignalSpy answering(&engine, &Engine::notAnsweringChanged);
        QVERIFY(!engine.notAnswering());

        StandinEngine::setBehaviour(behaviour);
        QTRY_VERIFY_WITH_TIMEOUT(engine.notAnswering(), conditionDeadline);
        const qsizetype polls = requestsTo("GET", "api/status").size();
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= polls + 2, conditionDeadline);
        QVERIFY(engine.notAnswering());
        QCOMPARE(engine.state(), Engine::State::running());
        QCOMPARE(states.size(), 0);
        QCOMPARE(engine.status(), status);
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(engine.settings(), settings);
        QCOMPARE(engine.packages(), packages);
        QCOMPARE(StandinEngine::launches().size(), launches);
        if (feedGoesOn) {
            QVERIFY(push(engine, {chunk(2, "m1")}));
            QTRY_COMPARE(engine.chunks().size(), 2);
        }

        // Readable again: answering at once, without a flicker.
        StandinEngine::setBehaviour({});
        QTRY_VERIFY_WITH_TIMEOUT(!engine.notAnswering(), conditionDeadline);
        QCOMPARE(engine.status(), status);
        QCOMPARE(answering.size(), 2);
        QCOMPARE(engine.log().size(), 1);
    }

    void cadenceFollowsStateAndMeeting()
    {
        // 0.5, 1 and 2 s become 250, 500 and 1000 ms: long enough that the time a loaded machine takes
        // to answer stays well below the step from one cadence to the next.
        TimeScale::setFactor(0.5);
        StandinEngine::setBehaviour({{"installed", QJsonArray{"speech", "en", "fr"}},
                                     {"routes", QJsonObject{{"api/status", QJsonObject{{"status", 503}, {"body", ""}}}}}});
        Engine &engine = make();
        engine.start({});
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= 8, conditionDeadline);
        const QList<QJsonObject> starting = requestsTo("GET", "api/status");
        QCOMPARE(engine.state(), Engine::State::starting());

        StandinEngine::setBehaviour({{"installed", QJsonArray{"speech", "en", "fr"}}});
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), conditionDeadline);
        const qsizetype idleFrom = requestsTo("GET", "api/status").size();
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= idleFrom + 7, conditionDeadline);
        const QList<QJsonObject> idle = requestsTo("GET", "api/status").mid(idleFrom);

        QVERIFY(startMeeting(engine).isDone());
        QTRY_VERIFY(meetingRunning(engine));
        const qsizetype meetingFrom = requestsTo("GET", "api/status").size();
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= meetingFrom + 8, conditionDeadline);
        const QList<QJsonObject> meeting = requestsTo("GET", "api/status").mid(meetingFrom);

        const double whileStarting = median(gaps(starting));
        const double whileIdle = median(gaps(idle));
        const double inMeeting = median(gaps(meeting));
        const QByteArray figures =
            QStringLiteral("starting %1 s, idle %2 s, meeting %3 s").arg(whileStarting).arg(whileIdle).arg(inMeeting).toUtf8();
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(whileStarting >= 0.237 && whileStarting < 0.4, figures);
        QVERIFY2(inMeeting >= 0.475 && inMeeting < 0.75, figures);
        QVERIFY2(whileIdle >= 0.95 && whileIdle < 1.4, figures);
    }

    void packageRefreshEveryTenthAnswerOrWhileDownloading()
    {
        // Polls every 0.2 s; the 60 s request limit becomes 6 s, which even a loaded machine's
        // stand-in meets.
        TimeScale::setFactor(0.1);
        Engine &engine = make();
        engine.setPackageLanguages({"fr"});
        engine.start({});
        QTRY_VERIFY(!engine.packages().isEmpty());
        // 25 answers while idle.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= 26, conditionDeadline);

        // For each package request, how many status answers came before it.
        const auto refreshPoints = [] {
            QList<int> points;
            int answers = 0;
            for (const QString &path : paths(StandinEngine::requests())) {
                if (path == "api/status")
                    ++answers;
                else if (path == "api/packages")
                    points.append(answers);
            }
            return points;
        };
        const QList<int> idle = refreshPoints();
        QCOMPARE(idle.mid(0, 3), (QList<int>{1, 11, 21}));

        // A download (127 MB at 25 MB/s: about 5 s, dozens of answers, still many on a loaded
        // machine): a refresh after every answer.
        StandinEngine::setBehaviour({{"download_mb_per_s", 25}});
        const int answersBefore = requestsTo("GET", "api/status").size();
        QVERIFY(run(engine.download({"fr"})).isDone());
        QTRY_VERIFY_WITH_TIMEOUT(engine.packages().value(1).state == PackageState::Ready, conditionDeadline);
        QList<int> during;
        for (int point : refreshPoints()) {
            if (point > answersBefore)
                during.append(point);
        }
        // The download's own refresh comes first; from the answer after which the list
        // showed "downloading", one run of consecutive answers, each followed by a refresh.
        during.removeFirst();
        qsizetype length = 1;
        while (length < during.size() && during.at(length) - during.at(length - 1) == 1)
            ++length;
        QVERIFY2(length >= 6,
                 qPrintable(QStringLiteral("refreshes after answers %1 (download asked after answer %2)")
                                .arg([&] {
                                    QStringList t;
                                    for (int p : during)
                                        t << QString::number(p);
                                    return t.join(',');
                                }())
                                .arg(answersBefore)));

        // Then back to every tenth answer.
        const int answersAfter = requestsTo("GET", "api/status").size();
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= answersAfter + 12, conditionDeadline);
        int later = 0;
        for (int point : refreshPoints())
            later += point > answersAfter && point <= answersAfter + 12 ? 1 : 0;
        QVERIFY2(later <= 2, qPrintable(QString::number(later)));
    }

    void unchangedValuesAreNotRepublished()
    {
        TimeScale::setFactor(0.1);
        Engine &engine = make();
        engine.setPackageLanguages({"fr"});
        QSignalSpy statuses(&engine, &Engine::statusChanged);
        QSignalSpy packages(&engine, &Engine::packagesChanged);
        QSignalSpy settings(&engine, &Engine::settingsChanged);
        engine.start({});
        // 22 identical answers of an idle engine, three package refreshes, one settings load.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= 22, conditionDeadline);
        QCOMPARE(statuses.size(), 1);
        QCOMPARE(packages.size(), 1);
        QCOMPARE(settings.size(), 1);

        // A changed status is published once.
        StandinEngine::setBehaviour({{"status_patch", QJsonObject{{"speaker", "Bishop Ade"}}}});
        QTRY_COMPARE(statuses.size(), 2);
        QCOMPARE(engine.status()->speaker, std::optional<QString>("Bishop Ade"));
        QTest::qWait(300);
        QCOMPARE(statuses.size(), 2);
    }

    void startThatNeverAnswersIsGivenUp()
    {
        // However small the scale, 90 s become no less than the floor of limits on another process.
        TimeScale::setFactor(0.01);
        StandinEngine::setBehaviour({{"never_answer", true}});
        Engine &engine = make();
        QElapsedTimer timer;
        timer.start();
        engine.start({});
        const auto limit = TimeScale::peerFloor;
        QTRY_COMPARE_WITH_TIMEOUT(engine.state().kind(), Engine::State::Failed, int(limit.count()) + conditionDeadline);
        QVERIFY2(timer.elapsed() >= limit.count(), qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(
            engine.state().message(),
            QString(
                "The translation engine did not start within 90 seconds. Restart it, and if that does not help, show the log."));
    }

    // The start limit is for an engine that never answered: one that answered once and falls
    // silent stays running, not answering, with its last status.
    void engineThatFallsSilentStaysRunning()
    {
        Engine &engine = make();
        engine.start({});
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), conditionDeadline);
        QTRY_VERIFY(engine.status());
        TimeScale::setFactor(0.01); // the start limit becomes the floor of limits on another process
        StandinEngine::setBehaviour({{"never_answer", true}});
        QElapsedTimer silent;
        silent.start();
        QTRY_VERIFY_WITH_TIMEOUT(engine.notAnswering(), conditionDeadline);
        // Unanswered polls past the start limit.
        const int pastLimit = int(TimeScale::peerFloor.count()) + conditionDeadline;
        QTRY_VERIFY_WITH_TIMEOUT(silent.elapsed() > TimeScale::peerFloor.count(), pastLimit);
        const qsizetype polls = requestsTo("GET", "api/status").size();
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "api/status").size() >= polls + 2, conditionDeadline);
        QCOMPARE(engine.state(), Engine::State::running());
        QVERIFY(engine.status());
    }

    // An engine that exits clears its status, and whether it answers starts afresh with the next launch.
    void exitEndsNotAnswering()
    {
        Engine &engine = make();
        engine.start({});
        QTRY_VERIFY_WITH_TIMEOUT(engine.status(), conditionDeadline);
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"api/status", QJsonObject{{"hang", true}}}}}});
        QTRY_VERIFY_WITH_TIMEOUT(engine.notAnswering(), conditionDeadline);
        const qint64 pid = StandinEngine::launches().last().value("pid").toInteger();
        StandinEngine::setBehaviour({});
        QSignalSpy states(&engine, &Engine::stateChanged);
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), conditionDeadline);
        QCOMPARE(engine.state(), Engine::State::starting());
        QVERIFY(!engine.status());
        QVERIFY(!engine.notAnswering());
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), conditionDeadline);
        QVERIFY(!engine.notAnswering());
    }

    void meetingIdInTheStatus()
    {
        StandinEngine::setBehaviour({{"installed", QJsonArray{"speech", "en", "fr", "es"}}});
        Engine &engine = make();
        engine.start({});
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), conditionDeadline);
        QVERIFY(run(engine.set(EngineRequests::meeting({"en"}, {"fr", "es"}))).isDone());
        QVERIFY(feedConnected(engine));
        QVERIFY(push(engine, {chunk(1, QString())}));
        QTRY_COMPARE(engine.chunks().size(), 1);

        // A meeting id while no meeting runs: a new transcript, the meeting's languages stay as they were.
        StandinEngine::setBehaviour({{"status_patch", QJsonObject{{"pipeline", QJsonObject{{"meeting_id", "m-old"}}}}}});
        QTRY_COMPARE(engine.meetingID(), std::optional<QString>("m-old"));
        QVERIFY(engine.chunks().isEmpty());
        QVERIFY(engine.meetingTargets().isEmpty());

        // A running meeting: its id and targets come from the status even without the feed's word.
        StandinEngine::setBehaviour({{"feed_refuse", 403}});
        control(engine.client().port(), "standin/feed/drop", {});
        QVERIFY(startMeeting(engine).isDone());
        QTRY_VERIFY(meetingRunning(engine));
        QCOMPARE(engine.meetingID(), engine.status()->pipeline.meeting_id);
        QCOMPARE(engine.meetingTargets(), (QStringList{"fr", "es"}));
    }

    void simulatedMeetingStatusReads()
    {
        // The stand-in's fullest status (local sharing, a hub link, an own key, a meeting with a microphone warning) reads.
        StandinEngine::setBehaviour({{"installed", QJsonArray{"speech", "en", "fr", "es"}},
                                     {"mic_warning", "The microphone is very quiet."},
                                     {"speed", 8}});
        Engine &engine = make();
        engine.start({{"VORLUNE_HUB_URL", "ws://127.0.0.1:9/ws/engine"},
                      {"VORLUNE_DEVICE_TOKEN", "token"},
                      {"ANTHROPIC_API_KEY", "key"}});
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), conditionDeadline);
        QVERIFY(run(engine.set(EngineRequests::sharing(true))).isDone());
        QVERIFY(run(engine.set(EngineRequests::meeting({"en"}, {"fr", "es"}))).isDone());
        QVERIFY(startMeeting(engine).isDone());
        QTRY_VERIFY(meetingRunning(engine) && engine.status()->pipeline.meeting_stats
                    && engine.status()->pipeline.meeting_stats->lines >= 2);
        const EngineStatus status = *engine.status();
        QVERIFY(status.listener_url && status.listener_url->startsWith("http://"));
        QVERIFY(status.engine.client && status.engine.client->connected == std::optional<bool>(true));
        QCOMPARE(status.claude_access, std::optional(ClaudeAccess::Other));
        QCOMPARE(status.mic_warning, std::optional<QString>("The microphone is very quiet."));
        QCOMPARE(status.pipeline.channels->keys(), (QStringList{"es", "fr"}));
        QCOMPARE(status.pipeline.meeting_stats->langs.keys(), (QStringList{"es", "fr"}));
        QCOMPARE(status.meeting->targets, (QStringList{"fr", "es"}));
        QCOMPARE(status.translate.keys(), (QStringList{"es", "fr"}));
    }

private:
    Engine &make()
    {
        m_engine = std::make_unique<Engine>(TestEnvironment::resources());
        return *m_engine;
    }

    static const char *stateName(const Engine &engine)
    {
        static const char *const names[] = {"stopped", "starting", "running", "failed"};
        return names[engine.state().kind()];
    }

    std::unique_ptr<Engine> m_engine;
};

VORLUNE_TEST_MAIN(TestEnginePoll)
#include "tst_enginepoll.moc"
