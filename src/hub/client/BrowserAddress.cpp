/*
 * Vets an address from the hub, giving nothing unless its JSON type, strict parsing, host and
 * scheme all pass.
 */
#include "hub/client/BrowserAddress.h"

#include "hub/HubAddress.h"

std::optional<QUrl> BrowserAddress::accept(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    // An address such as "https:page" can parse as valid without a host, hence the separate test.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme == u"https" || (scheme == u"http" && AppPaths::isLoopback(AppPaths::hub())))
        return url;
    return std::nullopt;
}
