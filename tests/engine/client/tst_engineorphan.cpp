// Clearing a left-over engine at launch: the process that engine.pid names is
// ended only when it is this user's python running "-m app ... --app" and this
// console's own (its VORLUNE_HOME, or without one its working folder), and the
// console keeps running its event loop while it waits for the process to end.

#include "EngineTesting.h"
#include "StandinEngine.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "base/TimeScale.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace EngineTesting;

namespace {
// A module that says it is ready, then sleeps; with --ignore-term it ignores SIGTERM.
const QByteArray sleeperModule = R"(import os, signal, sys, time
if "--ignore-term" in sys.argv:
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
open(os.environ["READY_FILE"], "w").close()
time.sleep(60)
)";

}

class EngineOrphanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void leftOverProcess_data();
    void leftOverProcess();
    void unreadablePidFile_data();
    void unreadablePidFile();

private:
    // Holds the sleeper modules and their ready file, and is the working folder of processes that
    // must not run in the engine folder.
    QTemporaryDir m_modules{QDir::tempPath() + QStringLiteral("/vorlune-orphan-XXXXXX")};
    // The process the current row started, or 0 if there is none.
    qint64 m_orphan = 0;
};

void EngineOrphanTest::initTestCase()
{
    QVERIFY(m_modules.isValid());
    // Open to another user too: one row runs the module as nobody, which writes its ready file here.
    QFile::setPermissions(m_modules.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    TestFiles::write(m_modules.path() + QStringLiteral("/app/__main__.py"), sleeperModule);
    // The same sleeper under a name that merely begins with "app", to catch a check that compares
    // no more than the start of the module name.
    TestFiles::write(m_modules.path() + QStringLiteral("/appx/__main__.py"), sleeperModule);
}

void EngineOrphanTest::init()
{
    TimeScale::setFactor(0.05);
    StandinEngine::reset();
    QFile::remove(pidFile());
    // Forget the last row's id, which the system may since have given to an unrelated process.
    m_orphan = 0;
}

void EngineOrphanTest::cleanup()
{
    // The check for 0 matters, since kill() with 0 signals this test's whole process group.
    // SIGKILL is used because one of the sleepers ignores SIGTERM.
    if (m_orphan > 0 && alive(m_orphan))
        ::kill(pid_t(m_orphan), SIGKILL);
}

void EngineOrphanTest::leftOverProcess_data()
{
    QTest::addColumn<QStringList>("command");
    // "ours": VORLUNE_HOME is this console's support folder; "other": another console's; empty: none.
    QTest::addColumn<QString>("home");
    // Picks the working folder, which decides the outcome only when the process has no
    // VORLUNE_HOME.
    QTest::addColumn<bool>("inEngineFolder");
    // Whether the launch must end the process; if false, it must survive both start() and stop().
    QTest::addColumn<bool>("ended");
    const QString python = QStringLiteral("/usr/bin/python3");
    const QStringList engine{python,
                             QStringLiteral("-m"),
                             QStringLiteral("app"),
                             QStringLiteral("--app"),
                             QStringLiteral("--no-browser"),
                             QStringLiteral("--port"),
                             QStringLiteral("1")};
    // -P keeps the working folder out of the module path: the sleeper comes from PYTHONPATH.
    const QStringList engineElsewhere{python, QStringLiteral("-P"), QStringLiteral("-m"), QStringLiteral("app"),
                                      QStringLiteral("--app")};
    QTest::newRow("this console's engine left over") << engine << "ours" << false << true;
    // SIGTERM has no effect on this one, so the row passes only if the launch goes on to something
    // stronger.
    QTest::newRow("this console's engine, ignores SIGTERM") << QStringList{python,
                                                                           QStringLiteral("-s"),
                                                                           QStringLiteral("-B"),
                                                                           QStringLiteral("-m"),
                                                                           QStringLiteral("app"),
                                                                           QStringLiteral("--app"),
                                                                           QStringLiteral("--ignore-term")}
                                                            << "ours" << false << true;
    // VORLUNE_HOME outranks the working folder: this process runs in the console's own engine
    // folder and is still spared.
    QTest::newRow("another console's engine, same engine folder") << engineElsewhere << "other" << true << false;
    // This row and the next differ in the working folder, which has to settle the matter when
    // there is no VORLUNE_HOME.
    QTest::newRow("an engine without VORLUNE_HOME in this console's engine folder") << engineElsewhere << "" << true << true;
    QTest::newRow("an engine without VORLUNE_HOME elsewhere") << engine << "" << false << false;
    QTest::newRow("python without --app")
        << QStringList{python, QStringLiteral("-m"), QStringLiteral("app"), QStringLiteral("--no-browser")} << "ours" << false
        << false;
    QTest::newRow("python running another module")
        << QStringList{python, QStringLiteral("-m"), QStringLiteral("appx"), QStringLiteral("--app")} << "ours" << false
        << false;
    // Has the right arguments and the right VORLUNE_HOME, so the program itself must be what
    // spares it.
    QTest::newRow("another program with the same arguments")
        << QStringList{QStringLiteral("/usr/bin/perl"),
                       QStringLiteral("-e"),
                       QStringLiteral("open(F, '>', $ENV{READY_FILE}); close F; sleep 60"),
                       QStringLiteral("--"),
                       QStringLiteral("-m"),
                       QStringLiteral("app"),
                       QStringLiteral("--app")}
        << "ours" << false << false;
    // setpriv switches user and then replaces itself with python under the same process id, so the
    // id in the pid file belongs to the python process.
    QTest::newRow("another user's engine") << QStringList{QStringLiteral("/usr/bin/setpriv"),
                                                          QStringLiteral("--reuid=65534"),
                                                          QStringLiteral("--regid=65534"),
                                                          QStringLiteral("--clear-groups"),
                                                          python,
                                                          QStringLiteral("-m"),
                                                          QStringLiteral("app"),
                                                          QStringLiteral("--app")}
                                           << "ours" << false << false;
}

void EngineOrphanTest::leftOverProcess()
{
    QFETCH(QStringList, command);
    QFETCH(QString, home);
    QFETCH(bool, inEngineFolder);
    QFETCH(bool, ended);
    // Changing to another user id is allowed only for root, so the row is skipped elsewhere.
    if (command.first().endsWith(QLatin1String("setpriv")) && ::getuid() != 0)
        QSKIP("starting a process as another user needs root");
    if (!QFileInfo(command.first()).isExecutable())
        QSKIP("program not installed");

    const QString ready = m_modules.path() + QStringLiteral("/ready");
    // A file left by the previous row would end the wait below before this process is ready.
    QFile::remove(ready);
    QProcess orphan;
    orphan.setProgram(command.first());
    orphan.setArguments(command.mid(1));
    orphan.setWorkingDirectory(inEngineFolder ? TestEnvironment::resources() + QStringLiteral("/engine") : m_modules.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("READY_FILE"), ready);
    environment.insert(QStringLiteral("PYTHONPATH"), m_modules.path());
    // Removed first so that the rows with an empty home really run without it, even if the test
    // itself inherited one.
    environment.remove(QStringLiteral("VORLUNE_HOME"));
    if (home == QLatin1String("ours"))
        environment.insert(QStringLiteral("VORLUNE_HOME"), AppPaths::support());
    else if (home == QLatin1String("other"))
        environment.insert(QStringLiteral("VORLUNE_HOME"), m_modules.path() + QStringLiteral("/other-home/Vorlune"));
    orphan.setProcessEnvironment(environment);
    // Detached, so the process is not a child of this test: it outlives the QProcess object, and
    // once ended it does not stay behind as the test's zombie. Its id goes straight into the
    // member, where cleanup() finds it if a later check fails.
    QVERIFY(orphan.startDetached(&m_orphan));
    // The module writes this file after it has set up its signal handling. Starting the engine
    // earlier could send SIGTERM before it is ignored, or meet setpriv before it has become
    // python.
    QTRY_VERIFY(QFile::exists(ready));
    TestFiles::write(pidFile(), QByteArray::number(m_orphan));

    Engine engine(TestEnvironment::resources());
    engine.start({});
    if (command.contains(QStringLiteral("--ignore-term"))) {
        // The console does not wait for it on the spot: the orphan still runs, the new engine waits.
        QVERIFY(alive(m_orphan));
        QCOMPARE(engine.state(), Engine::State::starting());
        QVERIFY(StandinEngine::launches().isEmpty());
    }
    // By now the old process has been dealt with, so its fate can be checked without retrying.
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    QCOMPARE(alive(m_orphan), !ended);
    // One launch in total: waiting for the old process must not lead to a second engine.
    QCOMPARE(StandinEngine::launches().size(), 1);
    // The file names the new engine even when the old process was spared and is still running.
    QCOMPARE(readFile(pidFile()), QByteArray::number(pidOf(StandinEngine::launches().value(0))));
    engine.stop();
    QVERIFY(!QFile::exists(pidFile()));
    // Checked again because stop() must end its own engine and leave a spared process alone.
    QCOMPARE(alive(m_orphan), !ended);
}

// None of these contents leads to a running process, and none may keep the engine from starting.
void EngineOrphanTest::unreadablePidFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a number") << QByteArray("engine");
    // Far above the highest process id Linux can give out, 4,194,304, so it cannot belong to a
    // running process.
    QTest::newRow("a process that has ended") << QByteArray("999999999");
}

void EngineOrphanTest::unreadablePidFile()
{
    QFETCH(QByteArray, content);
    TestFiles::write(pidFile(), content);
    Engine engine(TestEnvironment::resources());
    engine.start({});
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), Engine::State::running(), startDeadline);
    // The unusable content must have been replaced by the new engine's id.
    QCOMPARE(readFile(pidFile()), QByteArray::number(pidOf(StandinEngine::launches().value(0))));
    engine.stop();
}

VORLUNE_TEST_MAIN(EngineOrphanTest)
#include "tst_engineorphan.moc"
