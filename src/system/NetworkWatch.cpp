/*
 * Mirrors Qt's reachability into one online flag. Both constructors load a backend and then call
 * follow(), which subscribes to changes and takes over the current state; if loading fails the
 * flag keeps its initial true.
 */
#include "system/NetworkWatch.h"

#include <QNetworkInformation>

namespace {
// Unknown keeps the benefit of the doubt; only a reported disconnection is offline.
bool reachable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}
}

NetworkWatch::NetworkWatch(QObject *parent)
    : QObject(parent)
{
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        follow();
}

NetworkWatch::NetworkWatch(const QString &backend, QObject *parent)
    : QObject(parent)
{
    if (QNetworkInformation::loadBackendByName(backend))
        follow();
}

void NetworkWatch::follow()
{
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
        return;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { setOnline(reachable(reachability)); });
    // The signal reports only later changes, so the present state is read once here. This runs
    // inside the constructor, before anyone can connect to onlineChanged, so owners have to read
    // online() for the starting value.
    setOnline(reachable(information->reachability()));
}

void NetworkWatch::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    Q_EMIT onlineChanged(online);
}
