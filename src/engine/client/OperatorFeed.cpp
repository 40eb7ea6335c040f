#include "engine/client/OperatorFeed.h"

#include "base/InputLimits.h"
#include "base/TimeScale.h"

#include <QWebSocket>

namespace {
constexpr int reconnectAfterMs = 1000;
// The same limit as the engine's HTTP requests: an engine that accepts the
// connection but never answers the opening is tried again.
constexpr auto openTimeout = std::chrono::seconds(60);
}

OperatorFeed::OperatorFeed(QUrl url, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
{
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &OperatorFeed::open);
    m_openTimeout.setSingleShot(true);
    connect(&m_openTimeout, &QTimer::timeout, this, &OperatorFeed::ended);
    open();
}

OperatorFeed::~OperatorFeed()
{
    discardSocket();
}

void OperatorFeed::open()
{
    discardSocket();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingFrameSize(InputLimits::feedMessageBytes);
    m_socket->setMaxAllowedIncomingMessageSize(InputLimits::feedMessageBytes);
    connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) { Q_EMIT message(text.toUtf8()); });
    connect(m_socket, &QWebSocket::connected, this, [this] {
        m_openTimeout.stop();
        Q_EMIT connected();
    });
    connect(m_socket, &QWebSocket::disconnected, this, &OperatorFeed::ended);
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &OperatorFeed::ended);
    m_openTimeout.start(TimeScale::peerLimit(openTimeout));
    m_socket->open(m_url);
}

// Any failure: give this connection up and try again after the pause.
void OperatorFeed::ended()
{
    if (m_reconnect.isActive())
        return; // the error and the disconnection of one failure both land here
    m_openTimeout.stop();
    discardSocket();
    m_reconnect.start(TimeScale::scaledMs(reconnectAfterMs));
}

// Closes the current socket (1001, no reason) and makes sure none of its signals
// arrives any more. An open socket lives on, without a parent, until the engine
// has answered the close or a pause has passed, so the close frame goes out.
void OperatorFeed::discardSocket()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->setParent(nullptr);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(TimeScale::scaledMs(reconnectAfterMs), socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}
