// The console's tray icon on a desktop whose panel starts after the console, and restarts: the
// built console on a private X server and the test's own session bus, with a stand-in tray
// (tray_standin) started once the console runs.

#include "StandinEngine.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "XServer.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A stand-in tray and the lines it has printed.
class Tray {
public:
    Tray(const QStringList &arguments, const QString &display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tray_standin"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        });
        m_process.start();
    }

    ~Tray() { end(); }

    // The panel quits.
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }

    // The lines that begin with the word.
    QStringList said(const QString &word) const
    {
        QStringList found;
        for (const QString &line : m_lines) {
            if (line.startsWith(word + u' ') || line == word)
                found.append(line);
        }
        return found;
    }

private:
    QProcess m_process;
    QStringList m_lines;
};
}

class TestTrayComesLate : public QObject {
    Q_OBJECT

    XServer xServer;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QProcess> console;

    // The console, running with no tray anywhere: the engine answers its polls.
    void startConsole(const QMap<QString, QString> &extra = {})
    {
        home = std::make_unique<QTemporaryDir>(TestEnvironment::home() + QStringLiteral("/console-XXXXXX"));
        QVERIFY(home->isValid());
        const QString control = home->filePath(QStringLiteral(".local/share/Vorlune/standin"));
        // No hub outside this machine is asked anything.
        TestFiles::write(home->filePath(QStringLiteral(".config/Vorlune/Vorlune.conf")),
                         "[General]\nHubURL=http://127.0.0.1:9\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home->path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home->filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home->filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home->filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), xServer.display());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());

        console = std::make_unique<QProcess>();
        console->setProcessEnvironment(environment);
        console->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vorlune"));
        console->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console->start();
        QVERIFY(console->waitForStarted());
        // The shell with its tray watch is built before the engine is launched.
        QTRY_VERIFY_WITH_TIMEOUT(!StandinEngine::records(control + QStringLiteral("/requests.jsonl")).isEmpty(), 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session");
        const QString failed = xServer.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanup()
    {
        if (console) {
            console->terminate();
            if (!console->waitForFinished(60000))
                console->kill();
            console->waitForFinished(60000);
        }
        console.reset();
        home.reset();
    }

    // A status-notifier host that registers after the console gets the icon, by its symbolic theme
    // name where the icon theme has one (the GNOME desktop's Adwaita here) and else as pixels.
    void statusNotifierHostComesLate_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("iconName");
        QTest::newRow("GNOME") << QStringLiteral("GNOME") << QStringLiteral("audio-input-microphone-symbolic");
        QTest::newRow("no desktop named") << QString() << QStringLiteral("-");
    }
    void statusNotifierHostComesLate()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, iconName);
        QMap<QString, QString> extra;
        if (!desktop.isEmpty())
            extra.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        startConsole(extra);
        if (QTest::currentTestFailed())
            return;

        Tray first({QStringLiteral("watcher")}, xServer.display());
        QTRY_COMPARE_WITH_TIMEOUT(first.said(QStringLiteral("item")).size(), 1, 30000);
        const QStringList item = first.said(QStringLiteral("item")).first().split(u' ');
        QCOMPARE(item.value(2), iconName);

        // The panel restarts: its new watcher is told of the icon again.
        first.end();
        Tray second({QStringLiteral("watcher")}, xServer.display());
        QTRY_COMPARE_WITH_TIMEOUT(second.said(QStringLiteral("item")).size(), 1, 30000);
    }

    // An X11 tray that starts after the console gets the icon embedded, and again after a restart.
    void x11TrayComesLate()
    {
        startConsole();
        if (QTest::currentTestFailed())
            return;
        Tray first({QStringLiteral("xembed")}, xServer.display());
        // Qt may ask more than once.
        QTRY_VERIFY_WITH_TIMEOUT(!first.said(QStringLiteral("dock")).isEmpty(), 30000);

        first.end();
        Tray second({QStringLiteral("xembed"), QStringLiteral("#ffcc00")}, xServer.display());
        QTRY_VERIFY_WITH_TIMEOUT(!second.said(QStringLiteral("dock")).isEmpty(), 30000);
    }
};

VORLUNE_TEST_MAIN(TestTrayComesLate)
#include "tst_traycomeslate.moc"
