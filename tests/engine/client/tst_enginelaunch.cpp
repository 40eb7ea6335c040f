// The engine supervisor's launch path against the stand-in engine: the command
// line and environment the engine gets, the pid file, the output log and the
// failures to find or run the engine.

#include "EngineTesting.h"
#include "StandinEngine.h"
#include "TestEnvironment.h"

#include "base/TimeScale.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace EngineTesting;

namespace {
// Compared whole with the failed state's message, so a change of wording in the engine has to be
// repeated here.
const QString missingMessage = QStringLiteral(
    "The translation engine is missing from this copy of the app. Download it again.");

// QSettings can be neither copied nor moved. The return works because C++17 builds the unnamed
// object directly in the caller, so a named local here would not compile.
QSettings preferences()
{
    return QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"));
}

// Creates missing parent folders first. A failed QVERIFY returns from this helper alone: the test
// is marked as failed, but its caller carries on.
void writeExecutable(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
}

// A test builds its engine with makeEngine() and does not own it. A failed check returns from the
// test function at once, so stopping the engine is left to cleanup(), which still runs then.
class EngineLaunchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void commandLineAndEnvironment_data();
    void commandLineAndEnvironment();
    void pidFileFollowsTheProcess();
    void engineOutsideTheConsolesProcessGroup();
    void logHeaderAndTrim_data();
    void logHeaderAndTrim();
    void missingEngine_data();
    void missingEngine();
    void emptyEngineDirUsesResources();
    void engineDirRunsThroughPackageRunner();
    void engineThatCannotRun();

private:
    // The reference is valid until the next call or cleanup(), since both destroy the engine it
    // points to.
    Engine &makeEngine(const QString &resources = TestEnvironment::resources());
    std::unique_ptr<Engine> m_engine;
    // The environment as it was before the test, from which cleanup() puts the variables back.
    QProcessEnvironment m_environment;
};

// Runs before every test function and again for each data row, so no row sees the pid file, logs
// or launch records of the one before.
void EngineLaunchTest::init()
{
    m_environment = QProcessEnvironment::systemEnvironment();
    // Shortens the engine's scaled waits: at 0.05 a wait of 4 s takes 0.2 s.
    TimeScale::setFactor(0.05);
    StandinEngine::reset();
    QFile::remove(pidFile());
    QDir(AppPaths::logs()).removeRecursively();
    // The setting is kept in the user's stored preferences and would outlive the test that wrote
    // it.
    preferences().remove(QStringLiteral("EngineDir"));
}

void EngineLaunchTest::cleanup()
{
    // The pointer is null when a test was skipped or failed before it built an engine.
    if (m_engine)
        m_engine->stop();
    m_engine.reset();
    // Restore the variables a test changed.
    const QStringList now = QProcessEnvironment::systemEnvironment().keys();
    // First drop the names the test added, such as KEEP_ME if it was not set before. The second
    // loop then writes back each saved value, which also covers variables that were changed or
    // unset.
    for (const QString &name : now) {
        if (!m_environment.contains(name))
            qunsetenv(name.toUtf8().constData());
    }
    for (const QString &name : m_environment.keys())
        qputenv(name.toUtf8().constData(), m_environment.value(name).toUtf8());
}

Engine &EngineLaunchTest::makeEngine(const QString &resources)
{
    m_engine = std::make_unique<Engine>(resources);
    return *m_engine;
}

void EngineLaunchTest::commandLineAndEnvironment_data()
{
    QTest::addColumn<bool>("modelSetsPath");
    QTest::newRow("built PATH") << false;
    QTest::newRow("PATH from the model") << true;
}

// Three sources meet in the engine's environment: what the console inherited, what the model
// passes to start(), and what the launch sets itself. The inherited values differ from the
// model's, so each check shows which source won.
void EngineLaunchTest::commandLineAndEnvironment()
{
    QFETCH(bool, modelSetsPath);
    // Set before the engine is built and started, so that the launch finds them in the inherited
    // environment. KEEP_ME stands for ordinary variables, which have to pass through.
    qputenv("VORLUNE_HUB_URL", "https://inherited.example");
    qputenv("VORLUNE_DEVICE_TOKEN", "inherited-token");
    qputenv("VORLUNE_SOMETHING_ELSE", "1");
    qputenv("ANTHROPIC_API_KEY", "inherited-key");
    qputenv("CLAUDE_CODE_OAUTH_TOKEN", "inherited-oauth");
    qputenv("PYTHONUNBUFFERED", "0");
    qputenv("PATH", "/inherited/bin:/usr/bin:/bin");
    qputenv("KEEP_ME", "kept");

    QMap<QString, QString> model{{QStringLiteral("VORLUNE_DEVICE_NAME"), QStringLiteral("Hall computer")},
                                 {QStringLiteral("VORLUNE_HUB_URL"), QStringLiteral("https://hub.example")},
                                 {QStringLiteral("CLAUDE_CODE_OAUTH_TOKEN"), QStringLiteral("model-oauth")}};
    if (modelSetsPath)
        model.insert(QStringLiteral("PATH"), QStringLiteral("/model/bin:/usr/bin"));

    Engine &engine = makeEngine();
    engine.start(model);
    // Retrying runs the event loop, which the engine needs in order to move on from starting.
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);

    const QList<QJsonObject> launches = StandinEngine::launches();
    QCOMPARE(launches.size(), 1);
    const QJsonObject launch = launches.first();
    const QString resources = TestEnvironment::resources();
    // The whole list is compared, so order counts and an extra argument fails too. In Python, -s
    // leaves out the user's site-packages and -B stops it writing bytecode files into the
    // resources.
    QCOMPARE(launch.value(QStringLiteral("cmdline")).toVariant().toStringList(),
             (QStringList{resources + QStringLiteral("/python/bin/python3"), QStringLiteral("-s"), QStringLiteral("-B"),
                          QStringLiteral("-m"), QStringLiteral("app"), QStringLiteral("--app"), QStringLiteral("--no-browser"),
                          QStringLiteral("--port"), QString::number(engine.client().port())}));
    // The comparison above would also hold if the argument and the client's port were both 0.
    QVERIFY(engine.client().port() > 0);
    // Both sides are resolved because a process reports its real working folder, while the
    // resources path may lead through a symbolic link.
    QCOMPARE(QFileInfo(launch.value(QStringLiteral("cwd")).toString()).canonicalFilePath(),
             QFileInfo(resources + QStringLiteral("/engine")).canonicalFilePath());

    const QJsonObject env = launch.value(QStringLiteral("env")).toObject();
    // QJsonObject returns its keys sorted, so the expected list is in alphabetical order.
    // VORLUNE_DEVICE_TOKEN and VORLUNE_SOMETHING_ELSE were inherited and must be gone.
    const QStringList vorlune = env.keys().filter(QRegularExpression(QStringLiteral("^VORLUNE_")));
    QCOMPARE(vorlune,
             (QStringList{QStringLiteral("VORLUNE_DEVICE_NAME"), QStringLiteral("VORLUNE_HOME"),
                          QStringLiteral("VORLUNE_HUB_URL")}));
    // Neither the variables set above nor the model supply this one; the launch adds it.
    QCOMPARE(env.value(QStringLiteral("VORLUNE_HOME")).toString(), AppPaths::support());
    QCOMPARE(env.value(QStringLiteral("VORLUNE_DEVICE_NAME")).toString(), QStringLiteral("Hall computer"));
    QCOMPARE(env.value(QStringLiteral("VORLUNE_HUB_URL")).toString(), QStringLiteral("https://hub.example"));
    QVERIFY(!env.contains(QStringLiteral("ANTHROPIC_API_KEY")));
    QCOMPARE(env.value(QStringLiteral("CLAUDE_CODE_OAUTH_TOKEN")).toString(), QStringLiteral("model-oauth"));
    QCOMPARE(env.value(QStringLiteral("PYTHONUNBUFFERED")).toString(), QStringLiteral("1"));
    QCOMPARE(env.value(QStringLiteral("KEEP_ME")).toString(), QStringLiteral("kept"));
    // The inherited PATH is used in neither row: /inherited/bin must not show up. A PATH from the
    // model is taken as it is, without the resources' bin folder in front.
    QCOMPARE(env.value(QStringLiteral("PATH")).toString(),
             modelSetsPath ? QStringLiteral("/model/bin:/usr/bin")
                           : resources + QStringLiteral("/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
}

// Follows the file through a whole cycle: it holds the first id, is gone while no engine runs,
// holds the second id, and is gone again after stop().
void EngineLaunchTest::pidFileFollowsTheProcess()
{
    // The engine answers, then dies; the relaunch waits 4 s scaled to 1 s.
    TimeScale::setFactor(0.25);
    StandinEngine::setBehaviour({{QStringLiteral("exit_after"), 0.6}});
    Engine &engine = makeEngine();
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    const qint64 pid = pidOf(StandinEngine::launches().value(0));
    QCOMPARE(readFile(pidFile()), QByteArray::number(pid));

    // The file's removal marks the start of the 1 s pause before the relaunch. The three checks
    // after it hold only within that pause, so nothing slow may come between them.
    QTRY_VERIFY(!QFile::exists(pidFile()));
    QCOMPARE(engine.state(), Engine::State::starting());
    QVERIFY(!alive(pid));
    QCOMPARE(StandinEngine::launches().size(), 1);

    // The relaunch writes the new engine's id.
    QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 2, conditionDeadline);
    const qint64 second = pidOf(StandinEngine::launches().value(1));
    // Retried because the launch record and the pid file are separate files, and the record may be
    // seen first.
    QTRY_COMPARE(readFile(pidFile()), QByteArray::number(second));

    // The checks after it do not retry: when stop() returns, the process has ended and its pid
    // file is gone.
    engine.stop();
    QVERIFY(!QFile::exists(pidFile()));
    QVERIFY(!alive(second));
    QCOMPARE(engine.state(), Engine::State::stopped());
}

// A terminal's Ctrl+C or hang-up goes to the console's process group; the engine
// is not in it, and the console still ends it when it stops.
void EngineLaunchTest::engineOutsideTheConsolesProcessGroup()
{
    Engine &engine = makeEngine();
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    const pid_t pid = pid_t(pidOf(StandinEngine::launches().value(0)));
    // An id of 0 would make getpgid() report this test's own group.
    QVERIFY(pid > 0);
    // A process whose group id equals its own id leads that group, so the engine has one of its
    // own and did not join another.
    QCOMPARE(::getpgid(pid), pid);
    QVERIFY(::getpgid(pid) != ::getpgrp());

    engine.stop();
    QVERIFY(!alive(pid));
    QCOMPARE(engine.state(), Engine::State::stopped());
}

// An oldSize of -1 means that no log is written beforehand. The other two rows sit on either side
// of the limit, where a single byte decides between keeping everything and cutting.
void EngineLaunchTest::logHeaderAndTrim_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("keptSize");
    QTest::newRow("no log yet") << -1 << 0;
    QTest::newRow("2,500,000 bytes are kept") << 2'500'000 << 2'500'000;
    QTest::newRow("2,500,001 bytes are cut to the last 2,000,000") << 2'500'001 << 2'000'000;
}

void EngineLaunchTest::logHeaderAndTrim()
{
    QFETCH(int, oldSize);
    QFETCH(int, keptSize);
    QByteArray old;
    // With 2,500,001 bytes the log is 500,001 times 'o' and then 2,000,000 times 'n', so a correct
    // cut leaves nothing but 'n'. With 2,500,000 bytes both parts must survive.
    if (oldSize >= 0) {
        // Old lines, then the newest 2,000,000 bytes, so a cut at the wrong place shows.
        old = QByteArray(oldSize - 2'000'000, 'o') + QByteArray(2'000'000, 'n');
        QDir().mkpath(AppPaths::logs());
        // The file is closed at the end of this block, which flushes it before the engine starts.
        QFile file(logFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }

    Engine &engine = makeEngine();
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    const QByteArray serving = QStringLiteral("stand-in engine serving 127.0.0.1:%1\n").arg(engine.client().port()).toUtf8();
    // The engine's line may reach the log after the state has turned to running, so wait for it
    // before stopping.
    QTRY_VERIFY(readFile(logFile()).endsWith(serving));
    engine.stop();

    const QByteArray log = readFile(logFile());
    // Without an old log keptSize is 0 and two empty arrays are compared.
    QCOMPARE(log.left(keptSize), old.right(keptSize));
    const QByteArray added = log.mid(keptSize);
    QCOMPARE(headers(added), QStringList{QStringLiteral("launch #1 (attempt 1)")});
    // The opening is 7 characters long, so the search for the closing marker starts at index 7.
    // The 6 characters of that marker are skipped, and what remains must be the engine's line
    // alone.
    QVERIFY2(added.startsWith("\n===== "), added.left(80).constData());
    // The header line, then the engine's own output.
    QCOMPARE(added.mid(added.indexOf("=====\n", 7) + 6), serving);
}

void EngineLaunchTest::missingEngine_data()
{
    QTest::addColumn<QString>("engineDir");
    QTest::addColumn<QString>("resources");
    const QString resources = TestEnvironment::resources();
    // The resources are complete in this row, so its failure shows that a set EngineDir is not
    // quietly replaced by them.
    QTest::newRow("EngineDir set, no package runner") << resources + QStringLiteral("/engine") << resources;
    QTest::newRow("no resources folder") << QString() << QString();
    QTest::newRow("resources folder that does not exist") << QString() << QStringLiteral("/nonexistent/vorlune");
    // A placeholder: the test swaps in the path of a temporary folder that exists only while the
    // row runs.
    QTest::newRow("resources without the interpreter") << QString() << QStringLiteral("<empty>");
}

void EngineLaunchTest::missingEngine()
{
    QFETCH(QString, engineDir);
    QFETCH(QString, resources);
    // With a runner at one of these paths the EngineDir row could find it and launch, so it would
    // no longer test a missing runner.
    for (const QString &runner : {QStringLiteral("/opt/homebrew/bin/uv"), QStringLiteral("/usr/local/bin/uv")}) {
        if (QFileInfo(runner).isExecutable())
            QSKIP("this machine has the package runner installed");
    }
    QTemporaryDir empty;
    if (resources == QLatin1String("<empty>"))
        resources = empty.path();
    if (!engineDir.isEmpty())
        preferences().setValue(QStringLiteral("EngineDir"), engineDir);

    Engine &engine = makeEngine(resources);
    // Connected before start(), because the failure is reported during that call.
    QSignalSpy changes(&engine, &Engine::stateChanged);
    engine.start({});
    // Compared without retrying: start() has already failed when it returns. The single change
    // below means that it went straight to failed, with no starting state in between.
    QCOMPARE(engine.state(), Engine::State::failed(missingMessage));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(engine.client().port(), 0);
    QVERIFY(!QFile::exists(pidFile()));
    QVERIFY(!QFile::exists(logFile()));
    // Long enough to catch a wrong relaunch: the 4 s wait is 0.2 s at this scale and would end
    // within these 300 ms.
    QTest::qWait(300);
    QVERIFY(StandinEngine::launches().isEmpty());
    QCOMPARE(engine.state(), Engine::State::failed(missingMessage));
}

// A stored but empty EngineDir counts as not set. The first argument tells the two ways of
// launching apart, as it is the bundled interpreter here.
void EngineLaunchTest::emptyEngineDirUsesResources()
{
    preferences().setValue(QStringLiteral("EngineDir"), QString());
    Engine &engine = makeEngine();
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    QCOMPARE(StandinEngine::launches().value(0).value(QStringLiteral("cmdline")).toArray().first().toString(),
             TestEnvironment::resources() + QStringLiteral("/python/bin/python3"));
}

void EngineLaunchTest::engineDirRunsThroughPackageRunner()
{
    // An installed runner could be used in place of the one written below, and no arguments would
    // be noted.
    for (const QString &runner : {QStringLiteral("/opt/homebrew/bin/uv"), QStringLiteral("/usr/local/bin/uv")}) {
        if (QFileInfo(runner).isExecutable())
            QSKIP("this machine has the package runner installed");
    }
    // A runner in the home folder that notes its arguments and runs the stand-in as uv would.
    const QString home = QDir::homePath();
    const QString runner = home + QStringLiteral("/.local/bin/uv");
    writeExecutable(runner,
                    "#!/bin/sh\n"
                    "printf '%s\\n' \"$PWD\" \"$@\" > \"$HOME/runner-arguments\"\n"
                    "shift 5\n"
                    "exec /usr/bin/python3 -s -B \"$@\"\n");
    // QFile::link() fails when the name is already taken, for example by an earlier run.
    QFile::remove(home + QStringLiteral("/engine-source"));
    QVERIFY(QFile::link(TestEnvironment::resources() + QStringLiteral("/engine"), home + QStringLiteral("/engine-source")));
    // The tilde is stored as typed. The expected --project value below is the full path, so the
    // launch has to expand it.
    preferences().setValue(QStringLiteral("EngineDir"), QStringLiteral("~/engine-source"));

    Engine &engine = makeEngine();
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    const QString source = home + QStringLiteral("/engine-source");
    const QStringList arguments =
        QString::fromUtf8(readFile(home + QStringLiteral("/runner-arguments"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The shell may report the folder through the link or resolved, so both sides are made
    // canonical. The --project argument is compared as text and must still name the link.
    QCOMPARE(QFileInfo(arguments.value(0)).canonicalFilePath(), QFileInfo(source).canonicalFilePath());
    QCOMPARE(arguments.mid(1),
             (QStringList{QStringLiteral("run"), QStringLiteral("--quiet"), QStringLiteral("--project"), source,
                          QStringLiteral("python"), QStringLiteral("-m"), QStringLiteral("app"), QStringLiteral("--app"),
                          QStringLiteral("--no-browser"), QStringLiteral("--port"), QString::number(engine.client().port())}));
    // The runner's process is the one the pid file names.
    QCOMPARE(readFile(pidFile()), QByteArray::number(pidOf(StandinEngine::launches().value(0))));
    // cleanup() does not touch the home folder, and a runner left there could be found by the rows
    // that expect none.
    QFile::remove(runner);
}

// The interpreter exists and may be executed, but has neither a program header nor a "#!" line, so
// the system refuses to run it. This must give a different message from a missing engine.
void EngineLaunchTest::engineThatCannotRun()
{
    QTemporaryDir resources;
    writeExecutable(resources.path() + QStringLiteral("/python/bin/python3"), "this is not a program\n");
    QDir().mkpath(resources.path() + QStringLiteral("/engine"));

    Engine &engine = makeEngine(resources.path());
    engine.start({});
    const QString prefix = QStringLiteral("Could not start the translation engine: ");
    QCOMPARE(engine.state().kind(), Engine::State::Failed);
    QVERIFY2(engine.state().message().startsWith(prefix), toString(engine.state()));
    // The reason must follow the prefix; the prefix alone is not enough.
    QVERIFY(engine.state().message().size() > prefix.size());
    QVERIFY(!QFile::exists(pidFile()));
    // Gives a wrong relaunch time to show itself: this failure has to stay as it is.
    QTest::qWait(300);
    QCOMPARE(engine.state().kind(), Engine::State::Failed);
}

VORLUNE_TEST_MAIN(EngineLaunchTest)
#include "tst_enginelaunch.moc"
