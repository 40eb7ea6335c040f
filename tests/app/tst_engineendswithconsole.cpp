// The engine ends with the console however the console ends, with real processes: the built
// console running the stand-in engine, each case in a throw-away home. A console killed with
// SIGKILL runs no code of its own at the end; a console whose X server dies is ended by Qt's X11
// backend with exit(), past the application's orderly quit. Either way its engine goes with it.

#include "ProcessTesting.h"
#include "StandinEngine.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using ProcessTesting::alive;
using StandinEngine::records;

namespace {

QByteArray commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestEngineEndsWithConsole : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever a case's outcome, no engine it started is left running.
    void cleanup()
    {
        if (m_engine > 0 && alive(m_engine) && commandLine(m_engine) == m_engineCommandLine)
            ::kill(pid_t(m_engine), SIGKILL);
        m_engine = 0;
        m_engineCommandLine.clear();
    }

    void engineEndsWithTheConsole_data()
    {
        QTest::addColumn<bool>("onX11");
        QTest::addColumn<bool>("engineIgnoresSigterm");
        // The kernel's death signal, SIGTERM, ends it.
        QTest::newRow("console killed with SIGKILL") << false << false;
        QTest::newRow("X server dies") << true << false;
        // Only the console's own end at exit, SIGKILL after SIGTERM, ends this one.
        QTest::newRow("X server dies, the engine ignores SIGTERM") << true << true;
    }

    void engineEndsWithTheConsole()
    {
        QFETCH(bool, onX11);
        QFETCH(bool, engineIgnoresSigterm);

        QTemporaryDir home(TestEnvironment::home() + QStringLiteral("/console-XXXXXX"));
        QVERIFY(home.isValid());
        const QString support = home.filePath(QStringLiteral(".local/share/Vorlune"));
        const QString control = support + QStringLiteral("/standin");
        TestFiles::write(control + QStringLiteral("/behaviour.json"),
                         QJsonDocument(QJsonObject{{QStringLiteral("ignore_sigterm"), engineIgnoresSigterm}}).toJson());
        // No hub outside this machine is asked anything.
        TestFiles::write(home.filePath(QStringLiteral(".config/Vorlune/Vorlune.conf")),
                         "[General]\nHubURL=http://127.0.0.1:9\n");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        XServer xServer;
        if (onX11) {
            const QString failed = xServer.start();
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), xServer.display());
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }

        // Killed at the end of the case at the latest, as the process object goes.
        QProcess console;
        console.setProcessEnvironment(environment);
        console.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vorlune"));
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start();
        QVERIFY(console.waitForStarted());

        // The engine runs and the console polls it.
        const QString launches = control + QStringLiteral("/launches.jsonl");
        QTRY_VERIFY_WITH_TIMEOUT(!records(launches).isEmpty(), 60000);
        m_engine = records(launches).first().value(QStringLiteral("pid")).toInteger();
        m_engineCommandLine = commandLine(m_engine);
        QVERIFY(m_engine > 0 && alive(m_engine));
        QTRY_VERIFY_WITH_TIMEOUT(!records(control + QStringLiteral("/requests.jsonl")).isEmpty(), 60000);
        const QString pidFile = support + QStringLiteral("/engine.pid");
        QVERIFY(QFile::exists(pidFile));

        if (onX11)
            xServer.end();
        else
            ::kill(pid_t(console.processId()), SIGKILL);
        QVERIFY(console.waitForFinished(60000));
        if (onX11) {
            // Qt's X11 backend ended it with exit(): its own end at exit ran and removed the pid file.
            QCOMPARE(console.exitStatus(), QProcess::NormalExit);
            QVERIFY(!QFile::exists(pidFile));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!alive(m_engine), 60000);
    }

private:
    qint64 m_engine = 0;
    QByteArray m_engineCommandLine;
};

VORLUNE_TEST_MAIN(TestEngineEndsWithConsole)
#include "tst_engineendswithconsole.moc"
