/*
 * Checks how ScreenWatch turns bus signals into its own: screen-saver messages into slept and
 * woke, and the login session's Active property into resigned and activated. The fake login
 * manager and session are exported once for the whole run, while init() registers a new service
 * name and resets their state before each case. The system bus in ScreenServices is replaced by
 * the session bus, so that ScreenWatch finds the fakes there. Signals are sent by hand through
 * emitSignal(), from the fakes' connection.
 */
#include "TestEnvironment.h"
#include "system/ScreenWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QtTest>

// Stand-ins for logind's manager and one session, and screen-saver signals, on
// their own connection to the test's private session bus.

class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QStringList asked;

public Q_SLOTS:
    QDBusObjectPath GetSession(const QString &id)
    {
        // Any id leads to the one fake session; the id is kept so that a case can check what was
        // asked for.
        asked.append(id);
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_31"));
    }
};

class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)

public:
    bool active() const { return m_active; }
    // Read over the bus as Active. Changing it sends no signal; sessionActive() does that, and
    // leaves this value alone.
    bool m_active = true;
};

class TestScreenWatch : public QObject {
    Q_OBJECT

    std::optional<QDBusConnection> fakeBus;
    ScreenServices services;
    FakeLoginManager manager;
    FakeSession session;
    int round = 0;

    // A D-Bus signal needs no object exported at its path, so this can also speak for screen
    // savers that have no fake.
    void emitSignal(const QString &path, const QString &interface, const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        QVERIFY(fakeBus->send(signal));
    }

    void sessionActive(bool active)
    {
        // The new value travels in the map of changed properties, and the list of outdated ones
        // stays empty, so the receiver needs no further read.
        emitSignal(
            QStringLiteral("/org/freedesktop/login1/session/_31"), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"),
            {QStringLiteral("org.freedesktop.login1.Session"), QVariantMap{{QStringLiteral("Active"), active}}, QStringList()});
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session");
        fakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("screen-watch-fakes"));
        QVERIFY(fakeBus->isConnected());
        // The objects stay exported for the whole run. What decides whether ScreenWatch can reach
        // them is the service name it is given.
        QVERIFY(fakeBus->registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(fakeBus->registerObject(QStringLiteral("/org/freedesktop/login1/session/_31"), &session,
                                        QDBusConnection::ExportAllProperties));
    }

    void init()
    {
        // A fresh name of this process's own each test: test programs may share the bus.
        ++round;
        services.sessionBus = QDBusConnection::sessionBus();
        // logind normally lives on the system bus, where a test could not simply claim names.
        services.systemBus = QDBusConnection::sessionBus();
        services.loginService =
            QStringLiteral("org.vorlune.p%1.screens%2.login1").arg(QCoreApplication::applicationPid()).arg(round);
        QVERIFY(fakeBus->registerService(services.loginService));
        // The fakes outlive a case, so what the last one changed or recorded is put back here.
        session.m_active = true;
        manager.asked.clear();
    }

    void cleanup() { fakeBus->unregisterService(services.loginService); }

    void screenSaverSignals()
    {
        ScreenWatch watch(services);
        QSignalSpy slept(&watch, &ScreenWatch::screensSlept);
        QSignalSpy woke(&watch, &ScreenWatch::screensWoke);
        emitSignal(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                   QStringLiteral("ActiveChanged"), {true});
        QTRY_COMPARE(slept.size(), 1);
        // Sleep came from one interface and waking comes from the other, which shows that both are
        // followed and lead to the same pair of signals.
        emitSignal(QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
                   QStringLiteral("ActiveChanged"), {false});
        QTRY_COMPARE(woke.size(), 1);
        QCOMPARE(slept.size(), 1);
    }

    void sessionActiveProperty()
    {
        ScreenWatch watch(services);
        QSignalSpy resigned(&watch, &ScreenWatch::sessionResigned);
        QSignalSpy activated(&watch, &ScreenWatch::sessionActivated);
        // Exactly one request is expected: a second call to GetSession would make the lists
        // differ.
        QTRY_COMPARE(manager.asked, QStringList{QStringLiteral("auto")});
        QTest::qWait(100); // the first read finds the session active: nothing to tell
        QCOMPARE(resigned.size() + activated.size(), 0);

        sessionActive(false);
        QTRY_COMPARE(resigned.size(), 1);
        // A repeated false must not be reported again. Messages from one connection arrive in
        // order, so once the true sent after it has been seen, this one has been handled too and
        // the count of 1 can be trusted.
        sessionActive(false);
        sessionActive(true);
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(resigned.size(), 1);
    }

    // A session that is already in the background at start is reported at once.
    void inactiveAtStart()
    {
        // Set before ScreenWatch exists and never signalled, so only its first read of the
        // property can bring the news.
        session.m_active = false;
        ScreenWatch watch(services);
        QSignalSpy resigned(&watch, &ScreenWatch::sessionResigned);
        QTRY_COMPARE(resigned.size(), 1);
    }

    void noLoginServiceReportsNothing()
    {
        services.loginService = QStringLiteral("org.vorlune.p%1.nobody").arg(QCoreApplication::applicationPid());
        ScreenWatch watch(services);
        QSignalSpy resigned(&watch, &ScreenWatch::sessionResigned);
        // There is no event to wait for when nothing should happen, so the case gives a wrong
        // report a fixed time to show up.
        QTest::qWait(200);
        QCOMPARE(resigned.size(), 0);
    }
};

VORLUNE_TEST_MAIN(TestScreenWatch)
#include "tst_screenwatch.moc"
