#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include <QJsonValue>
#include <QUrl>

#include <optional>

// An address the hub hands over for the system browser (payment page, card
// confirmation, card setup, account page): taken only when it is an https
// address with a host, or http while the hub itself is on this computer.
namespace BrowserAddress {
std::optional<QUrl> accept(const QJsonValue &value);
}
