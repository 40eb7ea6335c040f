// The engine supervisor's relaunch back-off, its failure after repeated exits
// and its start time-out, against the stand-in engine on a shrunk clock.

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
const QString giveUpMessage = QStringLiteral(
    "The translation engine did not start within 90 seconds. Restart it, and if that does not help, show the log.");
}

class EngineRelaunchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void relaunchBackOffAndSixthExitFails();
    void answerBetweenExitsResetsTheCount();
    void giveUpStartWithoutAnswer_data();
    void giveUpStartWithoutAnswer();

private:
    Engine &makeEngine();
    std::unique_ptr<Engine> m_engine;
};

void EngineRelaunchTest::init()
{
    TimeScale::setFactor(0.05);
    StandinEngine::reset();
    QFile::remove(pidFile());
    QDir(AppPaths::logs()).removeRecursively();
}

void EngineRelaunchTest::cleanup()
{
    if (m_engine)
        m_engine->stop();
    m_engine.reset();
}

Engine &EngineRelaunchTest::makeEngine()
{
    m_engine = std::make_unique<Engine>(TestEnvironment::resources());
    return *m_engine;
}

void EngineRelaunchTest::relaunchBackOffAndSixthExitFails()
{
    TimeScale::setFactor(0.1);
    StandinEngine::setBehaviour({{QStringLiteral("exit_at_once"), 3}});
    Engine &engine = makeEngine();
    // Each launch and each exit sets the state once: launch, exit, launch, ... exit.
    QList<qint64> changes;
    QElapsedTimer clock;
    clock.start();
    connect(&engine, &Engine::stateChanged, this, [&] { changes.append(clock.elapsed()); });
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state().kind(), Engine::State::Failed, 90000);
    QCOMPARE(engine.state(),
             Engine::State::failed(
                 QStringLiteral("The translation engine keeps stopping. See logs in ~/.local/share/Vorlune/logs.")));
    QCOMPARE(StandinEngine::launches().size(), 6);
    QCOMPARE(changes.size(), 12);

    // 4, 8, 16, 30 and 30 s from an exit to the next launch, scaled. Qt's
    // coarse timers may fire up to 5 % early; a loaded machine makes them
    // late, but not by half the wait, which tells each step from the next.
    const QList<int> delays{4000, 8000, 16000, 30000, 30000};
    for (int i = 0; i < delays.size(); ++i) {
        const qint64 gap = changes[2 * i + 2] - changes[2 * i + 1];
        const int expected = TimeScale::scaledMs(delays[i]);
        QVERIFY2(gap >= expected * 0.95 && gap < expected * 1.5,
                 qPrintable(QStringLiteral("relaunch %1 after %2 ms, expected %3 ms").arg(i + 1).arg(gap).arg(expected)));
    }

    const QByteArray log = readFile(logFile());
    QCOMPARE(headers(log),
             (QStringList{QStringLiteral("launch #1 (attempt 1)"), QStringLiteral("launch #2 (attempt 2)"),
                          QStringLiteral("launch #3 (attempt 3)"), QStringLiteral("launch #4 (attempt 4)"),
                          QStringLiteral("launch #5 (attempt 5)"), QStringLiteral("launch #6 (attempt 6)")}));
    // Standard error lands in the log too.
    QCOMPARE(log.count("stand-in engine exits at once with code 3\n"), 6);
    QVERIFY(!QFile::exists(pidFile()));

    // Nothing more is launched.
    QTest::qWait(TimeScale::scaledMs(30000) + 300);
    QCOMPARE(StandinEngine::launches().size(), 6);
    QCOMPARE(engine.state().kind(), Engine::State::Failed);
}

void EngineRelaunchTest::answerBetweenExitsResetsTheCount()
{
    // Each launch answers, then dies: six exits and more, each relaunched after the first back-off.
    StandinEngine::setBehaviour({{QStringLiteral("exit_after"), 0.3}});
    Engine &engine = makeEngine();
    engine.start({});
    QTRY_VERIFY_WITH_TIMEOUT(StandinEngine::launches().size() >= 7, 150000);
    QVERIFY(engine.state().kind() != Engine::State::Failed);
    const QStringList found = headers(readFile(logFile())).mid(0, 7);
    QCOMPARE(found.size(), 7);
    QCOMPARE(found.first(), QStringLiteral("launch #1 (attempt 1)"));
    for (int i = 1; i < found.size(); ++i)
        QCOMPARE(found[i], QStringLiteral("launch #%1 (attempt 2)").arg(i + 1));
}

void EngineRelaunchTest::giveUpStartWithoutAnswer_data()
{
    QTest::addColumn<QJsonObject>("behaviour");
    QTest::newRow("never answers, ignores SIGTERM")
        << QJsonObject{{QStringLiteral("never_answer"), true}, {QStringLiteral("ignore_sigterm"), true}};
    QTest::newRow("answers with a status that is not JSON") << QJsonObject{{QStringLiteral("bad_json"), true}};
}

void EngineRelaunchTest::giveUpStartWithoutAnswer()
{
    QFETCH(QJsonObject, behaviour);
    // 90 s become 9 s: time enough for the stand-in to start and be asked even on a loaded machine.
    TimeScale::setFactor(0.1);
    StandinEngine::setBehaviour(behaviour);
    Engine &engine = makeEngine();
    QElapsedTimer clock;
    clock.start();
    engine.start({});
    QCOMPARE(engine.state(), Engine::State::starting());
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::failed(giveUpMessage), 60000);
    QVERIFY2(clock.elapsed() >= TimeScale::scaledMs(90000), qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!StandinEngine::requests().isEmpty());

    // Terminated, or killed 3 s (scaled) later; the exit leaves the state failed and launches nothing.
    const qint64 pid = pidOf(StandinEngine::launches().value(0));
    QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(pidFile()), 10000);
    QTest::qWait(300);
    QCOMPARE(engine.state(), Engine::State::failed(giveUpMessage));
    QCOMPARE(StandinEngine::launches().size(), 1);
}

VORLUNE_TEST_MAIN(EngineRelaunchTest)
#include "tst_enginerelaunch.moc"
