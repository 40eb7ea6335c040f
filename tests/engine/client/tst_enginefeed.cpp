// The operator feed against the stand-in engine: lines merged by number and
// capped, log lines, a new meeting starting a new transcript, a simulated
// meeting streaming in, and the feed coming back after the engine drops,
// refuses or garbles it.

#include "ClientTesting.h"
#include "TestEnvironment.h"

#include "base/TimeScale.h"
#include "engine/client/EngineRequests.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

using namespace ClientTesting;

class TestEngineFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TimeScale::setFactor(0.05);
        StandinEngine::reset();
    }

    void cleanup()
    {
        if (m_engine) {
            m_engine->stop();
            // Whatever happened, the console never sent anything on the feed.
            QCOMPARE(feedEvents("received").size(), 0);
        }
        m_engine.reset();
    }

    void linesMergedByNumberAndCapped()
    {
        Engine &engine = running();
        QJsonArray burst;
        for (int seq = 1; seq <= 305; ++seq)
            burst.append(chunk(seq, "m1", QStringLiteral("line %1").arg(seq)));
        QVERIFY(push(engine, burst));
        QTRY_COMPARE(engine.chunks().value(0).seq, 305);
        QCOMPARE(engine.chunks().size(), 300);
        QCOMPARE(engine.chunks().last().seq, 6);
        QCOMPARE(engine.meetingID(), std::optional<QString>("m1"));

        // An update keeps its place and drops nothing.
        QVERIFY(push(engine, {chunk(100, "m1", "line 100, translated")}));
        QTRY_COMPARE(engine.chunks().value(205).en, QString("line 100, translated"));
        QCOMPARE(engine.chunks().size(), 300);
        QCOMPARE(engine.chunks().first().seq, 305);

        // Another meeting's line is dropped; a new meeting id clears the lines.
        QSignalSpy targets(&engine, &Engine::meetingTargetsChanged);
        QVERIFY(push(engine,
                     {chunk(306, "m0"), QJsonObject{{"type", "meeting"}, {"meeting", "m2"}, {"targets", QJsonArray{"es"}}},
                      chunk(1, "m2", "first of m2")}));
        QTRY_COMPARE(engine.meetingID(), std::optional<QString>("m2"));
        QTRY_COMPARE(engine.chunks().size(), 1);
        QCOMPARE(engine.chunks().first().en, QString("first of m2"));
        QCOMPARE(engine.meetingTargets(), QStringList{"es"});
        QCOMPARE(targets.size(), 1);
    }

    void logLinesCapped()
    {
        Engine &engine = running();
        QJsonArray lines{QJsonObject{{"type", "log"}}};
        for (int i = 1; i <= 204; ++i)
            lines.append(QJsonObject{{"type", "log"}, {"level", i % 2 ? "warn" : "error"}, {"text", QString::number(i)}});
        QVERIFY(push(engine, lines));
        QTRY_COMPARE(engine.log().value(0).text, QString("204"));
        QCOMPARE(engine.log().size(), 200);
        QCOMPARE(engine.log().last().text, QString("5"));
        QCOMPARE(engine.log().first().level, LogLevel::Error);
    }

    void simulatedMeetingStreams()
    {
        TimeScale::setFactor(0.1);
        Engine &engine = running({{"installed", QJsonArray{"speech", "en", "fr", "es"}}, {"speed", 8}});
        QVERIFY(run(engine.set(EngineRequests::meeting({"en"}, {"fr", "es"}))).isDone());

        // Follow one line's French output through its states.
        QList<LineStatus> seen;
        QObject scope; // the connection ends with this function
        connect(&engine, &Engine::chunksChanged, &scope, [&] {
            for (const Chunk &line : engine.chunks()) {
                if (line.seq == 2 && line.langs.contains("fr") && (seen.isEmpty() || seen.last() != line.langs["fr"].status))
                    seen.append(line.langs["fr"].status);
            }
        });
        QVERIFY(startMeeting(engine).isDone());
        QTRY_VERIFY(engine.meetingID());
        const QString meeting = *engine.meetingID();
        QCOMPARE(engine.meetingTargets(), (QStringList{"fr", "es"}));
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains(LineStatus::Aired), conditionDeadline);
        QCOMPARE(seen, (QList<LineStatus>{LineStatus::Pending, LineStatus::Captioned, LineStatus::Aired}));
        const Chunk::Out french = std::find_if(engine.chunks().begin(), engine.chunks().end(), [](const Chunk &c) {
                                      return c.seq == 2;
                                  })->langs["fr"];
        QVERIFY(french.caption_lag && french.air_lag && *french.air_lag >= *french.caption_lag);
        QCOMPARE(french.engine, std::optional<QString>("claude"));
        QVERIFY(!french.text.isEmpty());
        QTRY_VERIFY(!engine.log().isEmpty());
        QTRY_VERIFY(engine.status() && engine.status()->pipeline.meeting_stats);
        QCOMPARE(engine.status()->pipeline.meeting_id, std::optional<QString>(meeting));

        // Stopping keeps the last meeting's lines; the next meeting starts a new transcript.
        QVERIFY(stopMeeting(engine).isDone());
        QTRY_VERIFY(engine.status() && !engine.status()->pipeline.running);
        const qsizetype kept = engine.chunks().size();
        QVERIFY(kept > 0);
        QTest::qWait(300);
        QCOMPARE(engine.meetingID(), std::optional<QString>(meeting));
        QVERIFY(engine.chunks().size() >= kept);
        QVERIFY(startMeeting(engine).isDone());
        QTRY_VERIFY(engine.meetingID() != std::optional<QString>(meeting));
        QVERIFY(std::all_of(engine.chunks().begin(), engine.chunks().end(),
                            [&](const Chunk &c) { return c.meeting == engine.meetingID(); }));
    }

    void reconnectsAfterTheEngineDropsTheFeed()
    {
        TimeScale::setFactor(0.5); // the pause before reconnecting is half a second
        Engine &engine = running();
        QTRY_COMPARE(feedEvents("open").size(), 1);
        QVERIFY(push(engine, {chunk(1, "m1")}));
        QTRY_COMPARE(engine.chunks().size(), 1);

        QElapsedTimer sinceDrop;
        sinceDrop.start();
        QCOMPARE(control(engine.client().port(), "standin/feed/drop", {}).value("dropped").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(feedEvents("open").size(), 2, conditionDeadline);
        // Not before the pause; well before a second one would end, even on a loaded machine.
        QVERIFY2(sinceDrop.elapsed() >= 500 && sinceDrop.elapsed() < 2000, qPrintable(QString::number(sinceDrop.elapsed())));

        // The new connection carries on with the same transcript.
        QVERIFY(push(engine, {chunk(2, "m1")}));
        QTRY_COMPARE(engine.chunks().size(), 2);
        QCOMPARE(engine.state(), Engine::State::running());
    }

    void comesBackAfterMisbehaviour_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        QTest::addColumn<QString>("event"); // what the stand-in records for each failed connection
        QTest::newRow("upgrade refused") << QJsonObject{{"feed_refuse", 403}} << "refused";
        QTest::newRow("noise on the wire") << QJsonObject{{"feed_garbage", "bytes"}} << "open";
        QTest::newRow("cut after the opening") << QJsonObject{{"feed_drop_after", 0}} << "open";
    }

    void comesBackAfterMisbehaviour()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(QString, event);
        TimeScale::setFactor(0.1);
        StandinEngine::setBehaviour(behaviour);
        Engine &engine = running(behaviour);
        // Failure after failure, one attempt every 0.1 s (scaled from 1 s).
        QTRY_VERIFY_WITH_TIMEOUT(feedEvents(event).size() >= 4, conditionDeadline);
        QCOMPARE(engine.state(), Engine::State::running());
        QVERIFY(engine.chunks().isEmpty());

        StandinEngine::setBehaviour({});
        QTRY_VERIFY_WITH_TIMEOUT(push(engine, {chunk(1, "m1")}), conditionDeadline);
        QTRY_COMPARE(engine.chunks().size(), 1);
    }

    void garbledMessagesAreIgnored()
    {
        Engine &engine = running({{"feed_garbage", "messages"}});
        QVERIFY(feedConnected(engine));
        QVERIFY(push(engine, {chunk(7, "m1", "readable"), QJsonObject{{"type", "log"}, {"text", "readable"}}}));
        QTRY_COMPARE(engine.chunks().size(), 1);
        QTRY_COMPARE(engine.log().size(), 1);
        QCOMPARE(engine.chunks().first().en, QString("readable"));
        QCOMPARE(engine.log().first().text, QString("readable"));
        // The log message with fields of the wrong types, the binary frame and the rest changed nothing else.
        QCOMPARE(engine.meetingID(), std::optional<QString>("m1"));
        QVERIFY(engine.meetingTargets().isEmpty());
        QCOMPARE(feedEvents("open").size(), 1); // the connection stayed
    }

private:
    Engine &running(const QJsonObject &behaviour = {})
    {
        StandinEngine::setBehaviour(behaviour);
        m_engine = std::make_unique<Engine>(TestEnvironment::resources());
        m_engine->start({});
        if (!QTest::qWaitFor([&] { return m_engine->state() == Engine::State::running(); }, conditionDeadline))
            qFatal("the stand-in engine did not answer");
        if (!behaviour.contains("feed_refuse") && !behaviour.contains("feed_garbage") && !behaviour.contains("feed_drop_after")
            && !feedConnected(*m_engine))
            qFatal("the operator feed did not connect");
        return *m_engine;
    }

    std::unique_ptr<Engine> m_engine;
};

VORLUNE_TEST_MAIN(TestEngineFeed)
#include "tst_enginefeed.moc"
