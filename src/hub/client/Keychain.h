#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include <QString>

#include <optional>

// The application's secrets, kept by the desktop's Secret Service. Every call
// is synchronous and blocks for the duration of the service's answer. Nothing
// is ever kept anywhere else.
namespace Keychain {

enum class Item {
    apiKey, // "anthropic-api-key": the congregation's own AI key
    deviceToken, // "device-token": the hub's bearer token for this computer
    connectCode, // "connect-code": only ever removed
    ownKeyCode, // "own-key-code": only ever removed
};

// The name the item is stored under.
QString account(Item item);
// The item's text; nothing when it is missing, unreadable or not UTF-8.
std::optional<QString> get(Item item);
// Stores the text in place of the item's old one; false when it could not be
// stored, in which case the old one is still there.
bool set(Item item, const QString &text);
// Removes the item; a missing item is no failure.
void remove(Item item);

// Only tests make every later set() fail (as a locked or refusing keyring does), and undo it.
void failWritesForTests(bool fail);

}
