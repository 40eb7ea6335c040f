#pragma once

#ifndef VORLUNE_ENGINE_CLIENT
#error "The engine's client belongs to core: views read PublishedEngine and start engine work through core."
#endif

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QWebSocket;

// The connection to the engine's operator feed (ws://127.0.0.1:<port>/ws/operator).
// It stays open while the object lives: after any failure (the engine not
// listening yet, a refused or timed-out opening, a dropped connection, a
// message larger than InputLimits::feedMessageBytes) it reconnects 1 s later.
// It never sends anything; data frames are dropped and every text message is
// handed on as UTF-8 bytes. Destroying it closes the
// connection with 1001 (going away), and nothing arrives from it afterwards.
class OperatorFeed final : public QObject {
    Q_OBJECT

public:
    explicit OperatorFeed(QUrl url, QObject *parent = nullptr);
    ~OperatorFeed() override;

Q_SIGNALS:
    void message(const QByteArray &text);
    // A connection was opened (each reconnection too).
    void connected();

private:
    void open();
    void ended();
    void discardSocket();

    const QUrl m_url;
    QWebSocket *m_socket = nullptr;
    QTimer m_reconnect;
    QTimer m_openTimeout;
};
