/*
 * Tests KeepAwake against fakes of three D-Bus services that record the calls they get. For each
 * test init() picks new service names, the test serves just the fakes it wants to be present,
 * switches KeepAwake and waits for the records to change, and cleanup() takes the fakes off the
 * bus before deleting them. Calls and answers travel through the event loop, so expected changes
 * are awaited with QTRY macros, and settled() comes before a check that nothing more was asked.
 */
#include "BusProbe.h"
#include "TestEnvironment.h"
#include "system/InhibitHold.h"
#include "system/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Stand-ins for the desktop portal, logind and the screen saver, exported on
// their own connection to the test's private session bus.

class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    FakeRequest(QStringList &closed, QString path)
        : m_closed(closed)
        , m_path(std::move(path))
    {
    }

public Q_SLOTS:
    // The slot's name is the D-Bus method's name, so it has to keep its spelling; the same goes
    // for the slots of the other fakes.
    void Close() { m_closed.append(m_path); }

private:
    // The portal's own list. The portal is also the request's parent, so the two go together.
    QStringList &m_closed;
    QString m_path;
};

class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    // To be filled before the call it should refuse; a flag listed here gets an error instead of a
    // handle.
    QList<uint> refusedFlags;
    QList<uint> flags;
    QStringList reasons;
    QStringList handles;
    QStringList closed;

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString &, uint flag, const QVariantMap &options)
    {
        // Recorded before the refusal, so `flags` counts every request while `handles` counts only
        // those granted.
        flags.append(flag);
        reasons.append(options.value(QStringLiteral("reason")).toString());
        if (refusedFlags.contains(flag)) {
            // The error is the reply to the caller; the empty path returned after it is not sent.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not allowed"));
            return {};
        }
        // Numbered by the grants so far: the first ends in t0, the second in t1.
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t%1").arg(handles.size());
        handles.append(path);
        auto *request = new FakeRequest(closed, path);
        request->setParent(this);
        // Exported before the path is returned, so the caller can close the request as soon as it
        // knows of it.
        m_bus.registerObject(path, request, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
};

class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogin() override
    {
        for (int fd : std::as_const(m_readEnds))
            ::close(fd);
    }

    QList<QStringList> calls;

    // The inhibitor ends when every copy of the handed-out descriptor is closed.
    bool released(int index) const
    {
        // Nothing is ever written to the pipe. While a write end is open, poll with its zero
        // timeout returns 0 and the read, which would block, is not reached. Once the last one
        // closes, poll returns 1 and read gives 0 for the end of the stream.
        pollfd poller{m_readEnds.at(index), POLLIN, 0};
        char byte;
        return ::poll(&poller, 1, 0) == 1 && ::read(m_readEnds.at(index), &byte, 1) == 0;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls.append({what, who, why, mode});
        int ends[2];
        // Close-on-exec keeps a child process from inheriting the write end, which would hold the
        // inhibitor open.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        m_readEnds.append(ends[0]);
        QDBusUnixFileDescriptor handedOut(ends[1]); // keeps its own copy
        ::close(ends[1]);
        return handedOut;
    }

private:
    // One for each descriptor handed out, in order, and closed by the destructor; released() takes
    // its index here.
    QList<int> m_readEnds;
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QList<QStringList> calls;
    QList<uint> uninhibited;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls.append({application, reason});
        // Counted after the call is recorded, so the first cookie is 41, the number the tests
        // expect back.
        return 40 + uint(calls.size());
    }
    void UnInhibit(uint cookie) { uninhibited.append(cookie); }
};

class TestKeepAwake : public QObject {
    Q_OBJECT

    std::optional<QDBusConnection> fakeBus;
    // init() replaces the buses and service names; the object paths stay as InhibitServices sets
    // them.
    InhibitServices services;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<FakeLogin> login;
    std::unique_ptr<FakeScreenSaver> screenSaver;
    std::unique_ptr<BusProbe> probe;
    int round = 0;

    template <class Fake>
    void serve(Fake *fake, const QString &service, const QString &path)
    {
        // The object goes first, so that whoever finds the service name on the bus also finds the
        // object behind it.
        QVERIFY(fakeBus->registerObject(path, fake, QDBusConnection::ExportAllSlots));
        QVERIFY(fakeBus->registerService(service));
    }
    void servePortal()
    {
        portal = std::make_unique<FakePortal>(*fakeBus);
        serve(portal.get(), services.portalService, services.portalPath);
    }
    void serveLogin()
    {
        login = std::make_unique<FakeLogin>();
        serve(login.get(), services.loginService, services.loginPath);
    }
    void serveScreenSaver()
    {
        screenSaver = std::make_unique<FakeScreenSaver>();
        serve(screenSaver.get(), services.screenSaverService, services.screenSaverPath);
    }

    // Every call made so far has reached the fakes (or been refused by the bus) and its answer has
    // been delivered, and so has the answer to the fallback call an answer may lead to.
    bool settled() const
    {
        // The session bus is asked twice because an answer delivered in the first two passes may
        // have led to a new call on it.
        return probe->answersDelivered(services.sessionBus) && probe->answersDelivered(services.systemBus)
            && probe->answersDelivered(services.sessionBus);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session");
        // A connection apart from the one KeepAwake uses, so its calls really cross the bus.
        fakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("keep-awake-fakes"));
        QVERIFY(fakeBus->isConnected());
        probe = std::make_unique<BusProbe>(*fakeBus);
    }

    void init()
    {
        // Fresh names for every test and process, so no answer of an earlier test
        // (or of a test program running beside this one) is mistaken for this one's.
        ++round;
        const QString prefix = QStringLiteral("org.vorlune.test.p%1.r%2.").arg(QCoreApplication::applicationPid()).arg(round);
        services.sessionBus = QDBusConnection::sessionBus();
        // A second connection to the private bus stands in for the system bus.
        services.systemBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in-system"));
        services.portalService = prefix + QStringLiteral("portal");
        services.loginService = prefix + QStringLiteral("login1");
        services.screenSaverService = prefix + QStringLiteral("ScreenSaver");
    }

    void cleanup()
    {
        // Runs after each test, failed ones included, and covers all three services whether or not
        // the test served them.
        for (const QString &service : {services.portalService, services.loginService, services.screenSaverService})
            fakeBus->unregisterService(service);
        // UnregisterTree also takes away objects exported below these paths.
        for (const QString &path : {services.portalPath, services.loginPath, services.screenSaverPath})
            fakeBus->unregisterObject(path, QDBusConnection::UnregisterTree);
        portal.reset();
        login.reset();
        screenSaver.reset();
    }

    void portalHoldsSuspendThenIdle()
    {
        servePortal();
        serveLogin();
        serveScreenSaver();
        KeepAwake keepAwake(services);
        keepAwake.set(true);
        QTRY_COMPARE(portal->handles.size(), 2);
        // Two separate requests, suspend (4) before idle (8), so that either can be refused
        // without the other.
        QCOMPARE(portal->flags, (QList<uint>{4, 8}));
        QCOMPARE(portal->reasons, QStringList(2, QStringLiteral("Vorlune is translating a meeting")));

        // Already held, so this must ask for nothing; only after settled() does an unchanged count
        // prove it.
        keepAwake.set(true);
        QVERIFY(settled());
        QCOMPARE(portal->flags.size(), 2);

        keepAwake.set(false);
        QTRY_COMPARE(portal->closed.size(), 2);
        // Compared as sets because the order of closing is left open.
        QCOMPARE(QSet<QString>(portal->closed.begin(), portal->closed.end()),
                 QSet<QString>(portal->handles.begin(), portal->handles.end()));
        keepAwake.set(false);
        // With both requests granted by the portal the fallbacks must stay untouched.
        QCOMPARE(login->calls.size(), 0);
        QCOMPARE(screenSaver->calls.size(), 0);

        // And again after a release.
        keepAwake.set(true);
        // The list keeps the two closed handles, so two new grants make four.
        QTRY_COMPARE(portal->handles.size(), 4);
    }

    void releasedOnDestruction()
    {
        servePortal();
        {
            KeepAwake keepAwake(services);
            keepAwake.set(true);
            QTRY_COMPARE(portal->handles.size(), 2);
            QVERIFY(settled()); // the answers have arrived: what is held is given back
        }
        // No set(false) was called: the destructor alone has to close both requests.
        QTRY_COMPARE(portal->closed.size(), 2);
    }

    // Turned off before the portal has answered: what it grants is given back on arrival.
    void releasedBeforeTheAnswer()
    {
        servePortal();
        // On the heap so that it can be destroyed here, before the event loop has run and
        // delivered an answer.
        auto keepAwake = std::make_unique<KeepAwake>(services);
        keepAwake->set(true);
        keepAwake->set(false);
        keepAwake.reset();
        // Switching off does not take back the requests already sent: both are still granted, and
        // both must be closed although the KeepAwake is gone.
        QTRY_COMPARE(portal->closed.size(), 2);
        QCOMPARE(portal->handles.size(), 2);
    }

    void fallbackWhenThePortalIsAbsentOrRefuses_data()
    {
        QTest::addColumn<bool>("portalPresent");
        QTest::newRow("no portal") << false;
        QTest::newRow("portal refuses") << true;
    }
    void fallbackWhenThePortalIsAbsentOrRefuses()
    {
        QFETCH(bool, portalPresent);
        // The login fake answers with a descriptor, which a bus without this capability cannot
        // carry.
        if (!(QDBusConnection::sessionBus().connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
            QSKIP("this bus cannot pass file descriptors");
        if (portalPresent) {
            servePortal();
            // Both requests are turned down, so both fallbacks are needed, just as when the portal
            // is absent.
            portal->refusedFlags = {4, 8};
        }
        serveLogin();
        serveScreenSaver();
        auto keepAwake = std::make_unique<KeepAwake>(services);
        keepAwake->set(true);
        const QString reason = QStringLiteral("Vorlune is translating a meeting");
        QTRY_COMPARE(login->calls.size(), 1);
        QCOMPARE(login->calls.first(),
                 (QStringList{QStringLiteral("idle"), QStringLiteral("Vorlune"), reason, QStringLiteral("block")}));
        QTRY_COMPARE(screenSaver->calls.size(), 1);
        QCOMPARE(screenSaver->calls.first(), (QStringList{QStringLiteral("Vorlune"), reason}));
        if (portalPresent)
            QCOMPARE(portal->flags, (QList<uint>{4, 8}));

        QVERIFY(settled());
        // Checked only once the reply has been handled: a descriptor kept nowhere but in the reply
        // would be closed by now.
        QVERIFY2(!login->released(0), "the inhibitor descriptor stays open while held");
        keepAwake->set(true);
        QVERIFY(settled());
        QCOMPARE(login->calls.size(), 1);

        keepAwake.reset();
        // For the login service the release is no call but the closing of the descriptor, seen at
        // the pipe's other end.
        QTRY_VERIFY(login->released(0));
        // 41 is the fake's first cookie, 40 plus one call.
        QTRY_COMPARE(screenSaver->uninhibited, QList<uint>{41});
    }

    // Each inhibition falls back on its own: here only the idle one.
    void portalRefusesOnlyIdle()
    {
        servePortal();
        portal->refusedFlags = {8};
        serveScreenSaver();
        KeepAwake keepAwake(services);
        keepAwake.set(true);
        QTRY_COMPARE(screenSaver->calls.size(), 1);
        // Only the suspend request was granted; the refused one left no handle.
        QCOMPARE(portal->handles.size(), 1);
        QVERIFY(settled());
        keepAwake.set(false);
        // The two kinds of hold are released each in its own way: the portal's request is closed,
        // the screen saver gets its cookie back.
        QTRY_COMPARE(portal->closed, portal->handles);
        QTRY_COMPARE(screenSaver->uninhibited, QList<uint>{41});
    }

    // Nothing granted: nothing is held, and the next set(true) asks again.
    void nothingGrantedAsksAgain()
    {
        KeepAwake keepAwake(services);
        keepAwake.set(true);
        // Every service has answered that it is unknown: set(true) asks again.
        QVERIFY(settled());
        // Served only now, so the first set(true) found no service at all and the handles can come
        // only from the second.
        servePortal();
        keepAwake.set(true);
        QTRY_COMPARE(portal->handles.size(), 2);
        QVERIFY(settled());
        keepAwake.set(true);
        QVERIFY(settled());
        // The third set(true) finds the grants held, so the count stays at two.
        QCOMPARE(portal->handles.size(), 2);
    }

    // One inhibition granted counts as held: set(true) does not ask again.
    void oneGrantedIsEnough()
    {
        // Neither portal nor login service is there, which leaves the screen saver's grant as the
        // only one.
        serveScreenSaver();
        KeepAwake keepAwake(services);
        keepAwake.set(true);
        QTRY_COMPARE(screenSaver->calls.size(), 1);
        QVERIFY(settled());
        keepAwake.set(true);
        QVERIFY(settled());
        // A second call here would mean that the failed requests made KeepAwake start over.
        QCOMPARE(screenSaver->calls.size(), 1);
        keepAwake.set(false);
        QTRY_COMPARE(screenSaver->uninhibited, QList<uint>{41});
    }
};

VORLUNE_TEST_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
