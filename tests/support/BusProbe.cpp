/*
 * Exports an empty slot on the server connection and measures against it: answersDelivered() sends
 * Ping from the client and turns the event loop until that call's reply has been delivered.
 */
#include "BusProbe.h"

#include "TestEnvironment.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {
const QString probePath = QStringLiteral("/probe");
}

BusProbe::BusProbe(QDBusConnection server)
    : m_server(std::move(server))
{
    if (!m_server.registerObject(probePath, this, QDBusConnection::ExportAllSlots))
        qWarning("the bus probe could not be served");
}

BusProbe::~BusProbe()
{
    m_server.unregisterObject(probePath);
}

bool BusProbe::answersDelivered(const QDBusConnection &client) const
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(m_server.baseService(), probePath,
                                                             QStringLiteral("org.vorlune.test.Probe"), QStringLiteral("Ping"));
    QDBusPendingCallWatcher watcher(client.asyncCall(ping, conditionDeadline));
    bool delivered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&delivered] { delivered = true; });
    // An error reply or a timeout also emits finished, so delivered alone proves nothing;
    // isError() tells a real answer from those.
    return QTest::qWaitFor([&delivered] { return delivered; }, conditionDeadline) && !watcher.isError();
}
