/*
 * Checks who gets a support folder when the console is launched more than once: the first claim
 * holds it, a later one hands over and makes the first emit activationRequested, a dead owner's
 * lock is taken over, and a live but silent owner makes the claim fail. The other side is played
 * by an object in this process or by the single_instance_probe program, whose printed lines tell
 * how its claim went. The tests share one folder under the test home, so init() removes its lock
 * file before each of them.
 */
#include "TestEnvironment.h"
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
QString folder()
{
    return TestEnvironment::home() + "/.local/share/Vorlune";
}

// Starts the stand-in console on the test's support folder.
std::unique_ptr<QProcess> startProbe()
{
    auto probe = std::make_unique<QProcess>();
    probe->setProgram(QCoreApplication::applicationDirPath() + "/single_instance_probe");
    probe->setArguments({folder()});
    probe->start();
    return probe;
}

// Waits up to 10 seconds for a whole line; after that it returns whatever is there, possibly
// nothing, and the caller's comparison fails. It blocks this thread's event loop, so it suits only
// lines that the probe can print without an answer from this process.
QByteArray nextLine(QProcess &probe)
{
    QElapsedTimer timer;
    timer.start();
    while (!probe.canReadLine() && timer.elapsed() < 10000)
        probe.waitForReadyRead(100);
    return probe.readLine().trimmed();
}

// Runs a second launch to its end and returns what it said.
QByteArray secondLaunch(int expectedExitCode = 0)
{
    auto probe = startProbe();
    // Our own event loop must keep running to answer, so wait without blocking it.
    QElapsedTimer timer;
    timer.start();
    while (probe->state() != QProcess::NotRunning && timer.elapsed() < 10000)
        QTest::qWait(20);
    // A launch that hangs, crashes or ends with another code gives a text that matches no expected
    // answer, so the failed comparison shows the probe's output.
    if (probe->state() != QProcess::NotRunning || probe->exitStatus() != QProcess::NormalExit
        || probe->exitCode() != expectedExitCode)
        return "unexpected end: " + probe->readAll();
    return probe->readAll().trimmed();
}

// SIGKILL leaves the probe no chance to clean up, and the wait makes sure that it is gone before
// the test goes on.
void kill(QProcess &probe)
{
    probe.kill();
    probe.waitForFinished();
}
}

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(folder() + "/instance.lock"); }

    void secondLaunchBringsTheFirstForward()
    {
        SingleInstance first(folder());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);

        QCOMPARE(secondLaunch(), QByteArray("handed over"));
        QTRY_COMPARE(activations.size(), 1);
        QCOMPARE(secondLaunch(), QByteArray("handed over"));
        QTRY_COMPARE(activations.size(), 2);
    }

    void runningConsoleInAnotherProcessIsAsked()
    {
        auto running = startProbe();
        QCOMPARE(nextLine(*running), QByteArray("first"));

        SingleInstance second(folder());
        QCOMPARE(second.claim(), SingleInstance::Claim::HandedOver);
        QCOMPARE(nextLine(*running), QByteArray("activated"));
        kill(*running);
    }

    void consoleThatDiedLeavesNoBlock()
    {
        auto running = startProbe();
        QCOMPARE(nextLine(*running), QByteArray("first"));
        kill(*running);
        // Without a left-over lock file the claim below would prove nothing about taking one over.
        QVERIFY(QFile::exists(folder() + "/instance.lock"));

        SingleInstance next(folder());
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
        QSignalSpy activations(&next, &SingleInstance::activationRequested);
        QCOMPARE(secondLaunch(), QByteArray("handed over"));
        QTRY_COMPARE(activations.size(), 1);
    }

    void lockNamingALiveProcessButNobodyAnswering()
    {
        // A left-over lock whose process id now belongs to a live process of the same name
        // (here: this one). Nobody listens and nobody holds the file lock, so it is taken over.
        QFile lock(folder() + "/instance.lock");
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Process id, application name and host name, one to a line, are how QLockFile describes
        // an owner.
        lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QCoreApplication::applicationName().toUtf8()
                   + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
        lock.close();

        SingleInstance next(folder());
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
    }

    void liveOwnerThatDoesNotAnswerIsNotOverrun()
    {
        // This process holds the lock but runs no server, so the probe meets a live owner that it
        // cannot reach and exits with 2.
        QLockFile held(folder() + "/instance.lock");
        QVERIFY(held.tryLock(0));
        QCOMPARE(secondLaunch(2), QByteArray("failed: Vorlune is already running but does not answer."));
        QVERIFY(held.isLocked());
    }

    void launchesForOtherSupportFoldersAreApart()
    {
        QVERIFY(SingleInstance::serverName(folder()) != SingleInstance::serverName(folder() + "-other"));
        // Both objects stay alive together, so the second claim can be First only if the folders
        // share neither lock nor server.
        SingleInstance first(folder());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        SingleInstance other(folder() + "-other");
        QCOMPARE(other.claim(), SingleInstance::Claim::First);
    }
};

VORLUNE_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
