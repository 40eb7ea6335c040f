/*
 * Reads the Keychain on each call, so callers test only for nothing.
 */
#include "core/DeviceToken.h"

#include "hub/Keychain.h"

std::optional<QString> deviceToken()
{
    std::optional<QString> token = Keychain::get(Keychain::Item::deviceToken);
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}
