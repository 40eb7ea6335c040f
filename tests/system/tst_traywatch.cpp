#include "TestEnvironment.h"
#include "XServer.h"
#include "system/StatusNotifierWatch.h"
#include "system/X11TrayWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// A status-notifier watcher served on a connection of its own, as a panel's would be.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    explicit FakeWatcher(const QString &connectionName, bool host)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , m_host(host)
    {
        bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this, QDBusConnection::ExportAllProperties);
    }
    ~FakeWatcher() override
    {
        bus.unregisterService(service);
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(bus.name());
    }

    bool serve() { return bus.registerService(service); }
    bool hostRegistered() const
    {
        ++reads;
        return m_host;
    }
    // The panel's host registers with the watcher.
    void registerHost()
    {
        m_host = true;
        bus.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), service,
                                            QStringLiteral("StatusNotifierHostRegistered")));
    }

    const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus;
    mutable int reads = 0;

private:
    bool m_host;
};

// The two ways a desktop offers a tray, followed as panels come, go and come back.
class TestTrayWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusNotifierHost()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session");
        StatusNotifierWatch watch;
        QSignalSpy changes(&watch, &StatusNotifierWatch::changed);

        // A watcher with no host yet is no tray; its host registering later makes one.
        auto first = std::make_unique<FakeWatcher>(QStringLiteral("first panel"), false);
        QVERIFY(first->serve());
        QTRY_VERIFY(first->reads > 0);
        first->registerHost();
        QTRY_VERIFY(watch.hostPresent());
        QCOMPARE(changes.size(), 1);

        // The panel quits: no tray.
        first.reset();
        QTRY_VERIFY(!watch.hostPresent());
        QCOMPARE(changes.size(), 2);

        // It comes back with its host already registered.
        FakeWatcher second(QStringLiteral("second panel"), true);
        QVERIFY(second.serve());
        QTRY_VERIFY(watch.hostPresent());
        QCOMPARE(changes.size(), 3);
    }

    // A watcher already serving before the watch starts is found.
    void statusNotifierHostAlreadyThere()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session");
        FakeWatcher panel(QStringLiteral("early panel"), true);
        QVERIFY(panel.serve());
        StatusNotifierWatch watch;
        QTRY_VERIFY(watch.hostPresent());
    }

    void x11Tray()
    {
        XServer xServer;
        const QString failed = xServer.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        qputenv("DISPLAY", xServer.display().toLocal8Bit());
        X11TrayWatch watch;
        QVERIFY(!watch.trayPresent());

        const auto startTray = [&xServer](QProcess &tray, const QStringList &arguments) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), xServer.display());
            tray.setProcessEnvironment(environment);
            tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            tray.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tray_standin"), arguments);
            return tray.waitForStarted();
        };

        // A tray that names the colour of its icons.
        {
            QProcess tray;
            QVERIFY(startTray(tray, {QStringLiteral("xembed"), QStringLiteral("#ffcc00")}));
            QTRY_VERIFY(watch.trayPresent());
            QCOMPARE(watch.foreground(), std::optional<QColor>(QColor(0xff, 0xcc, 0x00)));
            tray.terminate();
            QVERIFY(tray.waitForFinished(60000));
            QTRY_VERIFY(!watch.trayPresent());
            QCOMPARE(watch.foreground(), std::nullopt);
        }
        // One that names none.
        QProcess tray;
        QVERIFY(startTray(tray, {QStringLiteral("xembed")}));
        QTRY_VERIFY(watch.trayPresent());
        QCOMPARE(watch.foreground(), std::nullopt);
        tray.terminate();
        QVERIFY(tray.waitForFinished(60000));
        QTRY_VERIFY(!watch.trayPresent());
        qunsetenv("DISPLAY");
    }
};

VORLUNE_TEST_MAIN(TestTrayWatch)
#include "tst_traywatch.moc"
