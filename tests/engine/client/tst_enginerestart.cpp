// Restarting and stopping the engine supervisor against the stand-in engine,
// on a shrunk clock.

#include "EngineTesting.h"
#include "StandinEngine.h"
#include "TestEnvironment.h"

#include "base/TimeScale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace EngineTesting;

namespace {
QList<qint64> pids(const QList<QJsonObject> &launches)
{
    QList<qint64> found;
    for (const QJsonObject &launch : launches)
        found.append(pidOf(launch));
    return found;
}
}

class EngineRestartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void restartRelaunchesAfterFirstBackOff_data();
    void restartRelaunchesAfterFirstBackOff();
    void restartWhileRelaunchPending();
    void exitOfReplacedProcessChangesNothing();
    void stopKillsEngineIgnoringTerminate();

private:
    Engine &makeEngine();
    std::unique_ptr<Engine> m_engine;
};

void EngineRestartTest::init()
{
    TimeScale::setFactor(0.05);
    StandinEngine::reset();
    QFile::remove(pidFile());
    QDir(AppPaths::logs()).removeRecursively();
}

void EngineRestartTest::cleanup()
{
    if (m_engine)
        m_engine->stop();
    m_engine.reset();
}

Engine &EngineRestartTest::makeEngine()
{
    m_engine = std::make_unique<Engine>(TestEnvironment::resources());
    return *m_engine;
}

void EngineRestartTest::restartRelaunchesAfterFirstBackOff_data()
{
    QTest::addColumn<bool>("ignoresTerminate");
    QTest::newRow("engine ends on SIGTERM") << false;
    QTest::newRow("engine ignores SIGTERM") << true;
}

void EngineRestartTest::restartRelaunchesAfterFirstBackOff()
{
    QFETCH(bool, ignoresTerminate);
    if (ignoresTerminate)
        StandinEngine::setBehaviour({{QStringLiteral("ignore_sigterm"), true}});
    Engine &engine = makeEngine();
    engine.start({{QStringLiteral("VORLUNE_FIRST"), QStringLiteral("1")}});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    const qint64 first = pidOf(StandinEngine::launches().value(0));

    QElapsedTimer clock;
    clock.start();
    engine.restart({{QStringLiteral("VORLUNE_SECOND"), QStringLiteral("2")}});
    QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 2, startDeadline);
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!alive(first));
    // The back-off of the first exit, after the forced kill where SIGTERM did not end it.
    const int expected = TimeScale::scaledMs(4000) + (ignoresTerminate ? TimeScale::scaledMs(5000) : 0);
    QVERIFY2(elapsed >= expected * 0.95, qPrintable(QStringLiteral("%1 ms, expected %2 ms").arg(elapsed).arg(expected)));
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);

    // The new map replaces the old one.
    const QJsonObject env = StandinEngine::launches().value(1).value(QStringLiteral("env")).toObject();
    QCOMPARE(env.value(QStringLiteral("VORLUNE_SECOND")).toString(), QStringLiteral("2"));
    QVERIFY(!env.contains(QStringLiteral("VORLUNE_FIRST")));
    QCOMPARE(headers(readFile(logFile())),
             (QStringList{QStringLiteral("launch #1 (attempt 1)"), QStringLiteral("launch #2 (attempt 2)")}));
}

void EngineRestartTest::restartWhileRelaunchPending()
{
    // The first launch dies at once; its relaunch is due 4 s (scaled to 1 s) later.
    TimeScale::setFactor(0.25);
    StandinEngine::setBehaviour({{QStringLiteral("exit_at_once"), 3}, {QStringLiteral("exit_at_once_launches"), 1}});
    Engine &engine = makeEngine();
    engine.start({});
    QTRY_VERIFY_WITH_TIMEOUT(StandinEngine::launches().size() == 1 && !QFile::exists(pidFile()), startDeadline);
    QCOMPARE(engine.state(), Engine::State::starting());

    // Launched there and then, as a first attempt, not when the pending relaunch is due.
    engine.restart({});
    QCOMPARE(engine.state(), Engine::State::starting());
    QCOMPARE(headers(readFile(logFile())),
             (QStringList{QStringLiteral("launch #1 (attempt 1)"), QStringLiteral("launch #2 (attempt 1)")}));
    QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 2, startDeadline);
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);

    // The pending relaunch finds a process and does nothing.
    QTest::qWait(TimeScale::scaledMs(4000) + 300);
    QCOMPARE(StandinEngine::launches().size(), 2);
    QCOMPARE(engine.state(), Engine::State::running());
}

void EngineRestartTest::exitOfReplacedProcessChangesNothing()
{
    Engine &engine = makeEngine();
    // The second start replaces the first process; clearing the left-over engine ends it.
    engine.start({});
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    const QByteArray current = readFile(pidFile());
    QVERIFY(alive(current.toLongLong()));
    // The stand-in records its launch only once it has loaded: the replaced process may record its
    // own after the current one, or never.
    QTRY_VERIFY_WITH_TIMEOUT(pids(StandinEngine::launches()).contains(current.toLongLong()), startDeadline);

    // Its exit must neither clear the current process nor schedule a relaunch.
    QTest::qWait(TimeScale::scaledMs(4000) + 400);
    QCOMPARE(engine.state(), Engine::State::running());
    QCOMPARE(readFile(pidFile()), current);
    QVERIFY(alive(current.toLongLong()));
    const QList<qint64> launched = pids(StandinEngine::launches());
    QVERIFY(launched.size() <= 2);
    QVERIFY(launched.contains(current.toLongLong()));
    for (qint64 pid : launched) {
        if (pid != current.toLongLong())
            QVERIFY(!alive(pid));
    }
}

void EngineRestartTest::stopKillsEngineIgnoringTerminate()
{
    StandinEngine::setBehaviour({{QStringLiteral("ignore_sigterm"), true}});
    Engine &engine = makeEngine();
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    const qint64 pid = pidOf(StandinEngine::launches().value(0));

    QElapsedTimer clock;
    clock.start();
    engine.stop();
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!alive(pid));
    // Killed once the wait for its end ran out: 5 s, a limit on another process the scale keeps.
    const qint64 limit = TimeScale::peerLimit(std::chrono::seconds(5)).count();
    QVERIFY2(elapsed >= limit - 20 && elapsed < limit + 10000, qPrintable(QString::number(elapsed)));
    QCOMPARE(engine.state(), Engine::State::stopped());
    QVERIFY(!QFile::exists(pidFile()));
    QTest::qWait(TimeScale::scaledMs(4000) + 300);
    QCOMPARE(StandinEngine::launches().size(), 1);
}

VORLUNE_TEST_MAIN(EngineRestartTest)
#include "tst_enginerestart.moc"
