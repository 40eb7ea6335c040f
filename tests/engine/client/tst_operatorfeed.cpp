// The operator feed's connection against a WebSocket server in the test: what
// it hands on, that it never sends, how it closes and when it reconnects.

#include "TestEnvironment.h"

#include "base/TimeScale.h"
#include "engine/client/OperatorFeed.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {
// One accepted connection and everything it got from the console.
struct Peer {
    QWebSocket *socket = nullptr;
    QStringList texts;
    QList<QByteArray> binaries;
    std::optional<QWebSocketProtocol::CloseCode> closeCode;
};

QUrl feedAddress(quint16 port)
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/operator").arg(port));
}
}

class TestOperatorFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TimeScale::setFactor(0.1);
        m_server = std::make_unique<QWebSocketServer>(QStringLiteral("engine"), QWebSocketServer::NonSecureMode);
        QVERIFY(m_server->listen(QHostAddress::LocalHost));
        m_peers.clear();
        connect(m_server.get(), &QWebSocketServer::newConnection, this, [this] {
            auto peer = std::make_shared<Peer>();
            peer->socket = m_server->nextPendingConnection();
            connect(peer->socket, &QWebSocket::textMessageReceived, this, [peer](const QString &t) { peer->texts.append(t); });
            connect(peer->socket, &QWebSocket::binaryMessageReceived, this,
                    [peer](const QByteArray &b) { peer->binaries.append(b); });
            connect(peer->socket, &QWebSocket::disconnected, this, [peer] { peer->closeCode = peer->socket->closeCode(); });
            m_peers.append(peer);
        });
    }

    void cleanup() { m_server.reset(); }

    void handsOnTextAndNeverSends()
    {
        auto feed = std::make_unique<OperatorFeed>(feedAddress(m_server->serverPort()));
        QSignalSpy messages(feed.get(), &OperatorFeed::message);
        QTRY_COMPARE(m_peers.size(), 1);
        QWebSocket *socket = m_peers.first()->socket;
        QTRY_COMPARE(socket->state(), QAbstractSocket::ConnectedState);

        socket->sendTextMessage(QStringLiteral(R"({"type": "log", "text": "Grüße"})"));
        socket->sendBinaryMessage(QByteArrayLiteral(R"({"type": "log", "text": "binary"})"));
        socket->sendTextMessage(QStringLiteral("second"));
        QTRY_COMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).at(0).toByteArray(), QStringLiteral(R"({"type": "log", "text": "Grüße"})").toUtf8());
        QCOMPARE(messages.at(1).at(0).toByteArray(), QByteArray("second"));

        // Going away: the close carries 1001, and nothing else ever came from the console.
        feed.reset();
        QTRY_VERIFY(m_peers.first()->closeCode.has_value());
        QCOMPARE(*m_peers.first()->closeCode, QWebSocketProtocol::CloseCodeGoingAway);
        QVERIFY(m_peers.first()->texts.isEmpty());
        QVERIFY(m_peers.first()->binaries.isEmpty());
        QTest::qWait(TimeScale::scaledMs(1500));
        QCOMPARE(m_peers.size(), 1); // a destroyed feed does not come back
    }

    void reconnectsOneSecondAfterTheEngineCloses()
    {
        // The pause becomes half a second: a loaded machine's lateness stays well below a second one.
        TimeScale::setFactor(0.5);
        OperatorFeed feed(feedAddress(m_server->serverPort()));
        QSignalSpy connected(&feed, &OperatorFeed::connected);
        QSignalSpy messages(&feed, &OperatorFeed::message);
        QTRY_COMPARE(connected.size(), 1);

        QElapsedTimer sinceClose;
        m_peers.first()->socket->close();
        sinceClose.start();
        QTRY_COMPARE(connected.size(), 2);
        const qint64 pause = sinceClose.elapsed();
        QVERIFY2(pause >= TimeScale::scaledMs(1000) - 10, qPrintable(QString::number(pause)));
        QVERIFY2(pause < TimeScale::scaledMs(2000), qPrintable(QString::number(pause)));

        // The new connection delivers; the old one is gone for good.
        QCOMPARE(m_peers.size(), 2);
        m_peers.last()->socket->sendTextMessage(QStringLiteral("after"));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toByteArray(), QByteArray("after"));
    }

    void keepsTryingWhileNothingListens()
    {
        // A port where nothing listens yet: the engine is still starting.
        const quint16 port = m_server->serverPort();
        m_server->close();
        OperatorFeed feed(feedAddress(port));
        QSignalSpy connected(&feed, &OperatorFeed::connected);
        QTest::qWait(TimeScale::scaledMs(2500));
        QVERIFY(connected.isEmpty());
        QVERIFY(m_server->listen(QHostAddress::LocalHost, port));
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, TimeScale::scaledMs(1000) + 2000);
    }

    void givesUpAnOpeningThatIsNeverAnswered()
    {
        // Accepts the connection but never answers the upgrade.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> accepted;
        connect(&silent, &QTcpServer::newConnection, this, [&] { accepted.append(silent.nextPendingConnection()); });
        TimeScale::setFactor(0.01); // the 60 s limit becomes the floor of limits on another process
        OperatorFeed feed(feedAddress(silent.serverPort()));
        QTRY_COMPARE(accepted.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 2, int(TimeScale::peerFloor.count()) + conditionDeadline);
        QTRY_COMPARE(accepted.first()->state(), QAbstractSocket::UnconnectedState);
    }

private:
    std::unique_ptr<QWebSocketServer> m_server;
    QList<std::shared_ptr<Peer>> m_peers;
};

VORLUNE_TEST_MAIN(TestOperatorFeed)
#include "tst_operatorfeed.moc"
