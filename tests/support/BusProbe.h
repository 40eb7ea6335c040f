#pragma once

#include <QDBusConnection>
#include <QObject>

// Tells a test when the answers of the services it serves on one connection have reached the code
// under test, so that a check of what followed them neither waits on a clock nor runs too early.
// The services must live on the main thread, as the probe does: their calls are then handled, and
// answered, in the order the connection received them. D-Bus keeps the order of the messages
// between two connections, and a connection delivers answers in the order they arrive; so once
// the probe's answer has been delivered, every answer given before it has been too, together with
// whatever its receiver did on delivery. The bus itself answers a call to a name nobody owns at
// once, so those answers come earlier still.
class BusProbe : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vorlune.test.Probe")
public:
    // Served at "/probe" on `server` for as long as it lives.
    explicit BusProbe(QDBusConnection server);
    ~BusProbe() override;

    // Whether every call `client` sent before now to `server`, or to a name nobody owns, has been
    // answered and its answer delivered on this thread. A call sent on delivery of such an answer
    // needs another probe. False when the probe is not answered in time.
    bool answersDelivered(const QDBusConnection &client) const;

public Q_SLOTS:
    void Ping() { }

private:
    QDBusConnection m_server;
};
