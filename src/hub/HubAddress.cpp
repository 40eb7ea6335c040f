/*
 * Takes the host part of the hub's URL, falling back to the website's domain.
 */
#include "hub/HubAddress.h"

#include "base/AppPaths.h"
#include "base/Deployment.h"

QString HubAddress::hostForMessages()
{
    const QString host = AppPaths::hub().host();
    return host.isEmpty() ? QString::fromLatin1(Deployment::websiteDomain) : host;
}
