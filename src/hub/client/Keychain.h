#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include <QFuture>
#include <QString>

#include <optional>

// The application's secrets, kept by the desktop's Secret Service. No operation blocks its
// caller: each is queued at the call and runs on a thread of its own, one at a time in the order
// they were asked for (a removal asked before a write lands before it, and their futures finish in
// that order). A Secret Service that waits on the operator, an unlock prompt, holds up only the
// operations queued behind it. Nothing is ever kept anywhere else.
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
QFuture<std::optional<QString>> get(Item item);
// Stores the text in place of the item's old one; false when it could not be stored, in which
// case the old one is still there.
QFuture<bool> set(Item item, const QString &text);
// Removes the item; a missing item is no failure.
QFuture<void> remove(Item item);

// Only tests make every later set() fail (as a locked or refusing keyring does), and undo it.
void failWritesForTests(bool fail);

}
