#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include "hub/client/HubTransport.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// How a hub answer becomes success or an error. Internal to the hub client.
namespace HubClient {

// The answer's "detail" text, or the lines of a validation list ("field: msg").
std::optional<QString> detail(const QJsonObject &object);
// "message" when it is a text, else detail().
std::optional<QString> message(const QJsonObject &object);
// message(), or "Server error <status>.".
QString messageOrServerError(const Answer &answer);
// A 404 or 405 from the web framework itself rather than from the hub.
bool missingRoute(const Answer &answer);
// The general status rule: returns on 2xx, otherwise throws NotAvailable,
// Failure or SignedOut.
void check(const Answer &answer);
// The general status rule for an answer already known not to be a success.
[[noreturn]] void reject(const Answer &answer);
// The waiting text of a 429 answer ("Too many tries. Try again in N minutes.").
QString tooManyTries(const QJsonObject &object);

}
