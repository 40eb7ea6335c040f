/*
 * Keeps a cached on-battery flag in step with a D-Bus property. A value arrives either inside a
 * change signal or as the answer to an asynchronous Get, and both routes end in publish(), which
 * emits only when the flag really changes. A signal carrying the value, the loss of the service
 * and each new read all advance m_request, so that an older Get still under way is ignored when it
 * finishes.
 */
#include "system/Power.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString upowerInterface = QStringLiteral("org.freedesktop.UPower");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString onBatteryProperty = QStringLiteral("OnBattery");
const int callTimeoutMs = 10000;
}

Power::Power(QObject *parent)
    : Power(QDBusConnection::systemBus(), upowerInterface, QStringLiteral("/org/freedesktop/UPower"), parent)
{
}

Power::Power(const QDBusConnection &bus, const QString &service, const QString &path, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(service)
    , m_path(path)
{
    // Without a bus m_watcher stays null and the flag keeps its initial false.
    if (!m_bus.isConnected())
        return;
    // Subscribe before the first read so that no change falls between the two.
    m_bus.connect(m_service, m_path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_watcher = new QDBusServiceWatcher(m_service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (newOwner.isEmpty()) {
                    // Outdates a Get still under way, whose answer could otherwise overwrite the
                    // false published next.
                    ++m_request;
                    publish(false);
                } else {
                    read();
                }
            });
    read();
}

void Power::propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
{
    if (interface != upowerInterface)
        return;
    const auto value = changed.constFind(onBatteryProperty);
    if (value != changed.constEnd()) {
        ++m_request;
        publish(value->metaType() == QMetaType::fromType<bool>() && value->toBool());
    } else if (invalidated.contains(onBatteryProperty)) {
        // The service reports a change without giving the new value, so it has to be fetched.
        read();
    }
}

void Power::read()
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, propertiesInterface, QStringLiteral("Get"));
    message << upowerInterface << onBatteryProperty;
    const quint64 request = ++m_request;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher *call) { readFinished(call, request); });
}

void Power::readFinished(QDBusPendingCallWatcher *call, quint64 request)
{
    call->deleteLater();
    // With reads 4 and 5 both under way m_request is 5: the answer to 4 is dropped here, the one
    // to 5 goes on.
    if (request != m_request)
        return;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    const QVariant value = reply.isError() ? QVariant() : reply.value().variant();
    // An error or timeout leaves an invalid QVariant, which fails the type test, so it publishes
    // false just as a value that is not a bool does.
    publish(value.metaType() == QMetaType::fromType<bool>() && value.toBool());
}

void Power::publish(bool onBattery)
{
    if (onBattery == m_onBattery)
        return;
    m_onBattery = onBattery;
    Q_EMIT onBatteryChanged(onBattery);
}
