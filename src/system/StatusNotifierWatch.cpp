/*
 * Works out whether a tray host is registered and remembers which watcher said so. A new owner of
 * the watcher's bus name and both host signals lead to the same step, a fresh asynchronous read of
 * one property, so the signals themselves carry no state. The answer, or the loss of the owner,
 * goes to setWatcher(), which emits only when the stored name differs.
 */
#include "system/StatusNotifierWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int answerTimeoutMs = 10000;
}

StatusNotifierWatch::StatusNotifierWatch(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_owners(new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this))
{
    connect(m_owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (newOwner.isEmpty()) {
                    ++m_question; // an answer still on its way is from the watcher that went
                    setWatcher(QString());
                } else {
                    readHost();
                }
            });
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_bus.connect(watcherService, watcherPath, watcherService, QString::fromLatin1(signal), this, SLOT(readHost()));
    // The first read comes after the subscriptions, so a host that registers in between is still
    // noticed.
    readHost();
}

void StatusNotifierWatch::readHost()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const quint64 question = ++m_question;
    auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(get, answerTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        // If a host signal sends question 2 while 1 is open, the answer to 1 is dropped here.
        if (question != m_question)
            return;
        const QDBusMessage reply = finished->reply();
        // An error counts as no host, and so does a reply without a usable value, which converts
        // to false.
        const bool host = reply.type() == QDBusMessage::ReplyMessage
            && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
        // The answer comes from the watcher's unique name: a restarted panel has another one.
        setWatcher(host ? reply.service() : QString());
    });
}

void StatusNotifierWatch::setWatcher(const QString &uniqueName)
{
    // Going from :1.20 to :1.35 emits changed() although hostPresent() is true before and after.
    if (uniqueName == m_watcher)
        return;
    m_watcher = uniqueName;
    Q_EMIT changed();
}
