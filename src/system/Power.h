#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Whether the computer runs on its battery, from UPower's OnBattery property.
// The value is cached and kept current from the service's change signal; without
// the service it reads false. Created and used on the main thread.
class Power : public QObject {
    Q_OBJECT

public:
    // UPower on the system bus.
    explicit Power(QObject *parent = nullptr);
    // A service with UPower's interface at the given bus name and object path.
    Power(const QDBusConnection &bus, const QString &service, const QString &path, QObject *parent = nullptr);

    bool onBattery() const { return m_onBattery; }

Q_SIGNALS:
    void onBatteryChanged(bool onBattery);

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void read();
    void readFinished(QDBusPendingCallWatcher *call, quint64 request);
    void publish(bool onBattery);

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_onBattery = false;
    // Only the answer to the newest read counts.
    quint64 m_request = 0;
};
