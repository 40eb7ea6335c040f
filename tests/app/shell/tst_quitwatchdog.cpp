// A quit asked by a signal ends the process and its engine even when the main thread is stuck:
// the watchdog ends the engine (SIGTERM, then SIGKILL) and the process once the grace period has
// passed, spares a process that is not its child, and stands down once the orderly quit is done.

#include "ProcessTesting.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using ProcessTesting::alive;

namespace {
constexpr int graceMs = 1000;
}

class TestQuitWatchdog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        for (qint64 pid : std::as_const(m_started)) {
            if (alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
        m_started.clear();
    }

    void quitWhileStuck_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("stuck, the engine ends on SIGTERM") << "stuck"
                                                           << "obeys" << 128 + SIGTERM;
        QTest::newRow("stuck, the engine ignores SIGTERM") << "stuck"
                                                           << "ignore-term" << 128 + SIGTERM;
        QTest::newRow("stuck, the pid file names a process that is not its child") << "stuck-not-ours"
                                                                                   << "" << 128 + SIGTERM;
        QTest::newRow("orderly quit: the watchdog stands down") << "orderly"
                                                                << "" << 0;
    }

    void quitWhileStuck()
    {
        QFETCH(QString, mode);
        QFETCH(QString, engine);
        QFETCH(int, exitCode);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pidFile = folder.filePath(QStringLiteral("engine.pid"));

        // Another process of this user, named in the pid file: never the watchdog's to end.
        QProcess stranger;
        qint64 strangerPid = 0;
        if (mode == QLatin1String("stuck-not-ours")) {
            stranger.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            QVERIFY(stranger.waitForStarted());
            strangerPid = stranger.processId();
            m_started << strangerPid;
            QFile file(pidFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(strangerPid));
        }

        QProcess probe;
        probe.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/quit_watchdog_probe"));
        probe.setArguments({pidFile, QString::number(graceMs), mode, engine});
        probe.start();
        QVERIFY(probe.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(probe.canReadLine(), 30000);
        const QByteArray ready = probe.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const qint64 child = ready.mid(6).toLongLong();
        if (child > 0)
            m_started << child;
        QCOMPARE(child > 0, mode == QLatin1String("stuck"));

        ::kill(pid_t(probe.processId()), SIGTERM);
        // The grace period is a second here; the bound leaves room for a busy machine.
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), exitCode);
        if (child > 0)
            QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 30000);
        if (strangerPid > 0) {
            QVERIFY(alive(strangerPid));
            QVERIFY(QFile::exists(pidFile)); // nothing is removed
        }
    }

private:
    QList<qint64> m_started;
};

VORLUNE_TEST_MAIN(TestQuitWatchdog)
#include "tst_quitwatchdog.moc"
