/*
 * Turns D-Bus traffic on two buses into four signals. Screen saver events from the session bus are
 * passed straight on, with no state kept. For the login session the constructor first asks for its
 * object path; followSession() then subscribes to property changes and reads the starting value,
 * and both sources end in publishActive(), which drops repeats. The path is fetched
 * asynchronously, so session events can begin only after it has come back.
 */
#include "system/ScreenWatch.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString activeProperty = QStringLiteral("Active");
constexpr int callTimeoutMs = 10000;
}

ScreenWatch::ScreenWatch(const ScreenServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    // Any sender and path: KDE serves the freedesktop interface under /ScreenSaver as well.
    if (m_services.sessionBus.isConnected()) {
        for (const char *interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            m_services.sessionBus.connect(QString(), QString(), QLatin1String(interface), QStringLiteral("ActiveChanged"), this,
                                          SLOT(screenSaverActiveChanged(bool)));
    }
    // Only the session part is given up here; the screen saver subscriptions above stay in force.
    if (!m_services.systemBus.isConnected())
        return;
    // "auto" is the caller's own session, or the user's display session when the caller has none.
    QDBusMessage find = QDBusMessage::createMethodCall(m_services.loginService, m_services.loginPath,
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("GetSession"));
    find << QStringLiteral("auto");
    auto *call = new QDBusPendingCallWatcher(m_services.systemBus.asyncCall(find, callTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        // On an error or timeout nothing is subscribed to, so neither session signal is ever
        // emitted.
        if (!reply.isError())
            followSession(reply.value().path());
    });
}

void ScreenWatch::screenSaverActiveChanged(bool active)
{
    if (active)
        Q_EMIT screensSlept();
    else
        Q_EMIT screensWoke();
}

void ScreenWatch::followSession(const QString &path)
{
    m_sessionPath = path;
    // Subscribed before the read, so that a change between the two is not lost.
    m_services.systemBus.connect(m_services.loginService, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                                 SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readActive();
}

void ScreenWatch::sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
{
    // PropertiesChanged serves every interface of the object; the first argument tells whose
    // properties changed.
    if (interface != sessionInterface)
        return;
    const auto value = changed.constFind(activeProperty);
    if (value != changed.constEnd())
        publishActive(value->toBool());
    else if (invalidated.contains(activeProperty))
        readActive();
}

// Needs m_sessionPath, which followSession() sets before it subscribes or reads.
void ScreenWatch::readActive()
{
    QDBusMessage get = QDBusMessage::createMethodCall(m_services.loginService, m_sessionPath, propertiesInterface,
                                                      QStringLiteral("Get"));
    get << sessionInterface << activeProperty;
    auto *call = new QDBusPendingCallWatcher(m_services.systemBus.asyncCall(get, callTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A failed read keeps the last known state; it is not taken for an inactive session.
        if (!reply.isError())
            publishActive(reply.value().variant().toBool());
    });
}

void ScreenWatch::publishActive(bool active)
{
    // m_sessionActive starts as true, so a first read of true emits nothing, while a first read of
    // false emits sessionResigned().
    if (active == m_sessionActive)
        return;
    m_sessionActive = active;
    if (active)
        Q_EMIT sessionActivated();
    else
        Q_EMIT sessionResigned();
}
