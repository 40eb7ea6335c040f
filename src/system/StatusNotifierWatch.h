#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

// Follows the status-notifier tray on the session bus: a watcher service (org.kde.StatusNotifierWatcher)
// behind which a host, the panel that shows the icons, is registered. Panels that start late,
// restart or only later register their host are seen as they do.
class StatusNotifierWatch final : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierWatch(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool hostPresent() const { return !m_watcher.isEmpty(); }

Q_SIGNALS:
    // A host appeared, went, or now sits behind another watcher.
    void changed();

private Q_SLOTS:
    void readHost();

private:
    void setWatcher(const QString &uniqueName);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_owners;
    // The unique bus name of the watcher that has a host registered; empty while there is none.
    QString m_watcher;
    // Only the answer to the newest question counts.
    quint64 m_question = 0;
};
