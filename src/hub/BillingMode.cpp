/*
 * Maps the hub's billing name to the enum by exact match, so "Credits" or an empty name gives
 * unknown.
 */
#include "hub/BillingMode.h"

Hub::BillingMode Hub::billingMode(const QString &name)
{
    if (name == u"credits")
        return BillingMode::credits;
    if (name == u"own_key")
        return BillingMode::ownKey;
    if (name == u"internal")
        return BillingMode::internal;
    return BillingMode::unknown;
}
