/*
 * Checks that Power follows UPower's OnBattery property, using a fake service on the session bus.
 * Each case gives Power a bus name of its own and lets a FakeService own that name from a separate
 * connection, so the two talk over the bus as separate programs would. The value can reach Power
 * by a property read or inside a PropertiesChanged signal, and the fake keeps these apart:
 * changing the property sends nothing, and sending a signal leaves the property alone. Cases that
 * expect no change call settle() first, because an unchanged value proves nothing while messages
 * are still under way.
 */
#include "TestEnvironment.h"

#include "system/Power.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Shared by the fakes and Power. Object paths belong to a connection, so two FakeServices can both
// export this one.
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");

// A stand-in for UPower's manager object: the OnBattery property and its change signal.
class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)

public:
    bool onBattery() const { return m_onBattery; }
    // Public so that a case can change the property without any signal going out.
    bool m_onBattery = false;
};

// Owns a bus name on its own connection, as another process would.
class FakeService {
public:
    // The initialisers run in the order the members are declared, so m_connectionName is ready
    // when m_bus is opened with it.
    explicit FakeService(const QString &name)
        : m_connectionName(QStringLiteral("fake-") + name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
        , m_name(name)
    {
    }

    ~FakeService()
    {
        // A case may have called stop() already; then there is nothing left to release, and the
        // results are not looked at.
        stop();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    bool start(bool onBattery)
    {
        // The value is set first, then the object exported, then the name claimed: a client that
        // reacts to the name can read the right value at once. If the export fails, the name is
        // not claimed.
        upower.m_onBattery = onBattery;
        return m_bus.registerObject(upowerPath, &upower, QDBusConnection::ExportAllProperties) && m_bus.registerService(m_name);
    }

    void stop()
    {
        // The name goes first, so that it never stands for a connection without the object.
        m_bus.unregisterService(m_name);
        m_bus.unregisterObject(upowerPath);
    }

    // Sends the signal only and leaves upower.m_onBattery as it is, so the signal and the property
    // can disagree on purpose.
    void emitChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated = {})
    {
        QDBusMessage signal = QDBusMessage::createSignal(upowerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // The argument order is fixed by the D-Bus Properties interface: the interface name, the
        // new values, then the names of properties whose value is not sent along.
        signal << interface << changed << invalidated;
        QVERIFY(m_bus.send(signal));
    }

    FakeUPower upower;

private:
    // Must stay declared before m_bus, whose initialiser uses it.
    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_name;
};

}

class PowerTest : public QObject {
    Q_OBJECT

private:
    // Each case gets its own bus name, so that nothing of one case reaches the next.
    QString uniqueName() { return QStringLiteral("org.vorlune.test.UPower%1").arg(++m_names); }

    // Counted up before use, so the first name ends in UPower1. A case with two services takes two
    // names.
    int m_names = 0;

    // A round trip through the bus, after which anything sent before it has been delivered.
    static void settle()
    {
        QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        // Sent without blocking, because the fakes live in this thread and can only answer while
        // its event loop runs.
        QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(ping);
        QTRY_VERIFY(call.isFinished());
        // A read of the property also needs the fake's answer, which the ping to the bus does not
        // wait for; the pause leaves the event loop time for it.
        QTest::qWait(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No D-Bus session bus: run the tests under dbus-run-session.");
    }

    void readsTheServiceAtStart_data()
    {
        QTest::addColumn<bool>("onBattery");
        QTest::newRow("on battery") << true;
        QTest::newRow("on mains") << false;
    }

    void readsTheServiceAtStart()
    {
        QFETCH(bool, onBattery);
        const QString name = uniqueName();
        FakeService service(name);
        QVERIFY(service.start(onBattery));
        Power power(QDBusConnection::sessionBus(), name, upowerPath);
        QSignalSpy changes(&power, &Power::onBatteryChanged);
        settle();
        QTRY_COMPARE(power.onBattery(), onBattery);
        // Power starts at false, so reading true is one change and reading false is none.
        QCOMPARE(changes.size(), onBattery ? 1 : 0);
    }

    void absentServiceReadsFalseUntilItAppears()
    {
        const QString name = uniqueName();
        // Nobody owns the name yet. Power has to notice the owner that appears later and read the
        // property then.
        Power power(QDBusConnection::sessionBus(), name, upowerPath);
        QSignalSpy changes(&power, &Power::onBatteryChanged);
        settle();
        QVERIFY(!power.onBattery());
        QCOMPARE(changes.size(), 0);

        FakeService service(name);
        QVERIFY(service.start(true));
        QTRY_VERIFY(power.onBattery());
        QCOMPARE(changes.size(), 1);
        // The signal carries the new value as its argument.
        QCOMPARE(changes.first().first().toBool(), true);
    }

    void followsTheChangeSignal()
    {
        const QString name = uniqueName();
        FakeService service(name);
        QVERIFY(service.start(false));
        Power power(QDBusConnection::sessionBus(), name, upowerPath);
        QSignalSpy changes(&power, &Power::onBatteryChanged);
        settle();
        QVERIFY(!power.onBattery());

        // The cached value comes from the signal, not from a new read of the property.
        service.emitChanged(QStringLiteral("org.freedesktop.UPower"), {{QStringLiteral("OnBattery"), true}});
        QTRY_VERIFY(power.onBattery());
        QCOMPARE(changes.size(), 1);

        // Other properties and other interfaces leave it alone.
        service.emitChanged(QStringLiteral("org.freedesktop.UPower"), {{QStringLiteral("LidIsClosed"), false}});
        // Same property name and the opposite value, so Power would turn false here if it did not
        // look at the interface.
        service.emitChanged(QStringLiteral("org.freedesktop.UPower.Device"), {{QStringLiteral("OnBattery"), false}});
        settle();
        QVERIFY(power.onBattery());

        service.emitChanged(QStringLiteral("org.freedesktop.UPower"), {{QStringLiteral("OnBattery"), false}});
        QTRY_VERIFY(!power.onBattery());
        // One change to true and one back to false; the two unrelated signals added none.
        QCOMPARE(changes.size(), 2);
    }

    void invalidatedPropertyIsReadAgain()
    {
        const QString name = uniqueName();
        FakeService service(name);
        QVERIFY(service.start(false));
        Power power(QDBusConnection::sessionBus(), name, upowerPath);
        settle();
        QVERIFY(!power.onBattery());

        // The signal below only names OnBattery as outdated and gives no value, so true can only
        // come from a new read.
        service.upower.m_onBattery = true;
        service.emitChanged(QStringLiteral("org.freedesktop.UPower"), {}, {QStringLiteral("OnBattery")});
        QTRY_VERIFY(power.onBattery());
    }

    void serviceThatGoesAwayReadsFalse()
    {
        const QString name = uniqueName();
        FakeService service(name);
        QVERIFY(service.start(true));
        Power power(QDBusConnection::sessionBus(), name, upowerPath);
        QTRY_VERIFY(power.onBattery());
        // Attached once the value is already true, so only the drop to false is counted.
        QSignalSpy changes(&power, &Power::onBatteryChanged);

        service.stop();
        QTRY_VERIFY(!power.onBattery());
        QCOMPARE(changes.size(), 1);
    }

    void signalFromAnotherSenderIsIgnored()
    {
        const QString name = uniqueName();
        FakeService service(name);
        QVERIFY(service.start(false));
        Power power(QDBusConnection::sessionBus(), name, upowerPath);
        settle();

        // Path, interface and property are the same as the real service's. Only the sender
        // differs, so that alone must decide.
        FakeService impostor(uniqueName());
        QVERIFY(impostor.start(true));
        impostor.emitChanged(QStringLiteral("org.freedesktop.UPower"), {{QStringLiteral("OnBattery"), true}});
        settle();
        QVERIFY(!power.onBattery());
    }
};

VORLUNE_TEST_MAIN(PowerTest)
#include "tst_power.moc"
