/*
 * Shows desktop notifications over D-Bus in two asynchronous steps. post() asks the server for its
 * capabilities, and the answer leads to send(), which escapes the body to suit and issues Notify.
 * The id the server returns is remembered in m_shown under the caller's identifier, so a later
 * post with that identifier replaces the earlier notification.
 */
#include "system/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

namespace {
constexpr int answerTimeoutMs = 10000;
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");
// The icon installed with the console, and its desktop entry (vorlune.desktop).
const QString appIcon = QStringLiteral("vorlune");
// The sound theme's name for a message that wants attention now.
const QString messageSound = QStringLiteral("message-new-instant");
}

Notifier::Notifier(const NotificationServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
}

QDBusMessage Notifier::call(const QString &method) const
{
    return QDBusMessage::createMethodCall(m_server.service, m_server.path, notificationsInterface, method);
}

void Notifier::post(const QString &identifier, const QString &title, const QString &body)
{
    // Whether the server reads the body as markup decides how it is escaped.
    auto *watcher = new QDBusPendingCallWatcher(
        m_server.bus.asyncCall(call(QStringLiteral("GetCapabilities")), answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier, title, body](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                // An error or a timeout drops this notification without a retry or a report to the
                // caller.
                if (reply.type() != QDBusMessage::ReplyMessage)
                    return;
                // value(0) yields an invalid variant for a reply without arguments, which becomes
                // an empty list and so a plain-text body.
                const QStringList capabilities = reply.arguments().value(0).toStringList();
                send(identifier, title, body, capabilities.contains(QStringLiteral("body-markup")));
            });
}

void Notifier::send(const QString &identifier, const QString &title, const QString &body, bool markup)
{
    QDBusMessage notify = call(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("sound-name"), messageSound}, {QStringLiteral("desktop-entry"), appIcon}};
    // An identifier not yet in m_shown gives 0, which asks for a new notification, while a stored
    // id replaces that one. Only the body is escaped, and only for a markup server: a plain one
    // would show the escapes literally. The final -1 leaves the display time to the server.
    notify << QStringLiteral("Vorlune") << m_shown.value(identifier) << appIcon << title
           << (markup ? body.toHtmlEscaped() : body) << QStringList() << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(m_server.bus.asyncCall(notify, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // Only a reply with a single uint carries an id; anything else leaves the previous entry
        // in place.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("u"))
            m_shown.insert(identifier, reply.arguments().constFirst().toUInt());
    });
}
