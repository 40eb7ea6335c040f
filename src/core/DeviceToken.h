#pragma once

#include <QString>

#include <optional>

// This computer's bearer token for the hub, read afresh from the Keychain; nothing when it is
// missing, unreadable or empty: an empty token means this computer is not connected either.
std::optional<QString> deviceToken();
