#include "TestEnvironment.h"

#include "system/NetworkWatch.h"

#include <QNetworkInformation>
#include <QSignalSpy>
#include <QTest>

class NetworkWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where no backend can be loaded there is nothing to say the network is gone.
    void staysOnlineWithoutABackend()
    {
        NetworkWatch watch(QStringLiteral("no-such-backend"));
        QSignalSpy changes(&watch, &NetworkWatch::onlineChanged);
        QVERIFY(!QNetworkInformation::instance());
        QVERIFY(watch.online());
        QTest::qWait(100);
        QVERIFY(watch.online());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(watch.property("online"), QVariant(true));
    }
};

VORLUNE_TEST_MAIN(NetworkWatchTest)
#include "tst_networkwatch.moc"
