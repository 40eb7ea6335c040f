/*
 * Runs a Notifier against a notification server played in the same process on a second bus
 * connection, and checks the Notify calls that reach it. A case calls serve() to put the server on
 * the bus, posts through the Notifier and waits with QTRY_COMPARE, since the fake can only answer
 * while this thread's event loop runs. The fake records what it is sent and hands back ids, which
 * later posts with the same identifier must carry. init() picks the bus name before each case, and
 * cleanup() takes the server away again.
 */
#include "BusProbe.h"
#include "TestEnvironment.h"
#include "system/Notifier.h"

#include <QDBusConnection>
#include <QtTest>

// A notification server on its own connection to the test's private session bus.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString application;
        uint replaces;
        QString icon;
        QString title;
        QString body;
        QVariantMap hints;
    };

    // Read at each GetCapabilities call, so a case can change it once serve() has built the fake.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
    QList<Shown> shown;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &application, uint replaces, const QString &icon, const QString &title, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        shown.append({application, replaces, icon, title, body, hints});
        // A replacing call keeps its id and a new one takes the next number: replaces 0 gives 7,
        // replaces 7 gives 7 again, and another 0 gives 8.
        return replaces ? replaces : m_next++;
    }

private:
    // Starts above 0, which in Notify means that nothing is replaced, so a returned id cannot be
    // mistaken for a missing one.
    uint m_next = 7;
};

class TestNotifier : public QObject {
    Q_OBJECT

    std::optional<QDBusConnection> serverBus;
    NotificationServer server;
    std::unique_ptr<FakeNotifications> fake;
    std::unique_ptr<BusProbe> probe;
    // Counted up before use, so the first name ends in r1. Qt Test runs init() for each data row
    // too, so rows do not share a name either.
    int round = 0;

    void serve()
    {
        fake = std::make_unique<FakeNotifications>();
        // The object is exported before the name is claimed, so a caller that finds the name also
        // finds the object behind it.
        QVERIFY(serverBus->registerObject(server.path, fake.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus->registerService(server.service));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips the test functions as well, so none of them reaches the still empty
        // serverBus.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session");
        serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-server"));
        probe = std::make_unique<BusProbe>(*serverBus);
    }

    void init()
    {
        // Names of this process and test only: test programs may share the bus.
        server.service =
            QStringLiteral("org.vorlune.test.p%1.r%2.Notifications").arg(QCoreApplication::applicationPid()).arg(++round);
    }

    void cleanup()
    {
        // Undoes serve() in reverse order: the name, then the object, then the fake that the
        // object path led to.
        serverBus->unregisterService(server.service);
        serverBus->unregisterObject(server.path);
        fake.reset();
    }

    void replacesThePreviousOne()
    {
        serve();
        Notifier notifier(server);
        notifier.post(QStringLiteral("mic-warning"), QStringLiteral("Vorlune: check the microphone"),
                      QStringLiteral("No sound."));
        QTRY_COMPARE(fake->shown.size(), 1);
        QCOMPARE(fake->shown.at(0).application, QStringLiteral("Vorlune"));
        QCOMPARE(fake->shown.at(0).replaces, 0u);
        QCOMPARE(fake->shown.at(0).title, QStringLiteral("Vorlune: check the microphone"));
        // The console's icon and the desktop's sound for a message, each time.
        QCOMPARE(fake->shown.at(0).icon, QStringLiteral("vorlune"));
        const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
                                {QStringLiteral("desktop-entry"), QStringLiteral("vorlune")}};
        // The maps are compared whole, so an extra hint fails as surely as a missing one.
        QCOMPARE(fake->shown.at(0).hints, hints);
        // The next post is expected to carry id 7, which the Notifier can only know once the first
        // reply has arrived.
        QVERIFY(probe->answersDelivered(server.bus)); // the server's id has come back

        notifier.post(QStringLiteral("mic-warning"), QStringLiteral("Vorlune: check the microphone"),
                      QStringLiteral("Too loud."));
        QTRY_COMPARE(fake->shown.size(), 2);
        QCOMPARE(fake->shown.at(1).replaces, 7u);
        QCOMPARE(fake->shown.at(1).body, QStringLiteral("Too loud."));
        QCOMPARE(fake->shown.at(1).icon, QStringLiteral("vorlune"));
        QCOMPARE(fake->shown.at(1).hints, hints);

        // Another identifier is a notification of its own.
        notifier.post(QStringLiteral("other"), QStringLiteral("Title"), QStringLiteral("Body"));
        QTRY_COMPARE(fake->shown.size(), 3);
        QCOMPARE(fake->shown.at(2).replaces, 0u);
    }

    void bodyEscapedWhereMarkupIsRead_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString warning = QStringLiteral("Input <USB & Co> is \"silent\"");
        QTest::newRow("markup") << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
                                << QStringLiteral("Input &lt;USB &amp; Co&gt; is &quot;silent&quot;");
        // Without body-markup in the list the text must arrive exactly as posted; an empty list
        // counts the same.
        QTest::newRow("plain") << QStringList{QStringLiteral("body")} << warning;
        QTest::newRow("no capabilities") << QStringList() << warning;
    }
    void bodyEscapedWhereMarkupIsRead()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        serve();
        // Set after serve(), which builds a new fake with the default list, and before the
        // Notifier can ask for it.
        fake->capabilities = capabilities;
        Notifier notifier(server);
        notifier.post(QStringLiteral("mic-warning"), QStringLiteral("A <b> & c"),
                      QStringLiteral("Input <USB & Co> is \"silent\""));
        QTRY_COMPARE(fake->shown.size(), 1);
        QCOMPARE(fake->shown.at(0).body, body);
        // The title stays unescaped in the markup row too: only the body may hold markup.
        QCOMPARE(fake->shown.at(0).title, QStringLiteral("A <b> & c"));
    }

    // No server: nothing shown, nothing reported, nothing remembered.
    void silentWithoutServer()
    {
        Notifier notifier(server);
        notifier.post(QStringLiteral("mic-warning"), QStringLiteral("Title"), QStringLiteral("First"));
        // Without this wait serve() could claim the name while the first post is still on its way,
        // and that post might then be shown.
        QVERIFY(probe->answersDelivered(server.bus)); // the bus has answered that nobody serves the name
        serve();
        notifier.post(QStringLiteral("mic-warning"), QStringLiteral("Title"), QStringLiteral("Second"));
        QTRY_COMPARE(fake->shown.size(), 1);
        QCOMPARE(fake->shown.at(0).body, QStringLiteral("Second"));
        // The failed post left no id behind, so this one starts a new notification.
        QCOMPARE(fake->shown.at(0).replaces, 0u);
    }
};

VORLUNE_TEST_MAIN(TestNotifier)
#include "tst_notifier.moc"
