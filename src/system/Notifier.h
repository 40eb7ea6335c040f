#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

class QDBusMessage;

// The notification server a Notifier talks to; tests point it at a stand-in.
struct NotificationServer {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QString service = QStringLiteral("org.freedesktop.Notifications");
    QString path = QStringLiteral("/org/freedesktop/Notifications");
};

// Desktop notifications through org.freedesktop.Notifications. A notification
// replaces the one shown earlier under the same identifier, shows the console's
// icon and asks for the desktop's sound for a new message. Asynchronous; when
// no notification server answers nothing is shown and nothing is reported.
class Notifier : public QObject {
    Q_OBJECT

public:
    explicit Notifier(const NotificationServer &server = {}, QObject *parent = nullptr);

    // Shows `title` and `body` (plain text). `identifier` names the
    // notification, e.g. "mic-warning".
    void post(const QString &identifier, const QString &title, const QString &body);

private:
    QDBusMessage call(const QString &method) const;
    void send(const QString &identifier, const QString &title, const QString &body, bool markup);

    NotificationServer m_server;
    // The server's id of the notification last shown under each identifier.
    QHash<QString, uint> m_shown;
};
