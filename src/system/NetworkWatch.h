#pragma once

#include <QObject>
#include <QString>

// Published network reachability. Online until the system reports otherwise,
// and for good where no reachability backend can be loaded.
class NetworkWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)

public:
    // Follows the first backend that reports reachability.
    explicit NetworkWatch(QObject *parent = nullptr);
    // Follows the backend of that name.
    NetworkWatch(const QString &backend, QObject *parent = nullptr);

    bool online() const { return m_online; }

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    void follow();
    void setOnline(bool online);

    bool m_online = true;
};
