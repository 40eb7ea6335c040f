#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include "base/InputLimits.h"
#include "base/http/HttpExchange.h"
#include "hub/client/HubErrors.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The two request forms every hub operation is built on. Internal to the hub client.
namespace HubClient {

// A hub answer: the HTTP status and the body read as a JSON object. The body is
// readable when it is one JSON object (in UTF-8) whose lists hold at most
// InputLimits::hubListEntries entries each; otherwise the object is empty.
struct Answer {
    QJsonObject object;
    int status = 0;
    bool readable = false;
    bool succeeded() const { return status >= 200 && status <= 299; }
};

// The limits of an exchange with the hub or the AI vendor: `quiet` without data, twice that in all,
// and an answer of at most InputLimits::hubAnswerBytes.
inline HttpLimits exchangeLimits(std::chrono::milliseconds quiet)
{
    return {quiet, 2 * quiet, InputLimits::hubAnswerBytes};
}

// The object of an answer whose body is to be read; throws unreadable() when it cannot be.
const QJsonObject &contents(const Answer &answer);
// The failure of an answer that was too large or could not be read. The hub may have carried
// the request out.
Failure unreadable();

// GET with the device token. Throws Failure ("Cannot reach …") on a transport failure, and
// unreadable() for an answer larger than InputLimits::hubAnswerBytes. The top-level lists named in
// cut, which grow with the congregation's age (its history), keep their first
// InputLimits::hubListEntries entries instead of making the answer unreadable.
QCoro::Task<Answer> get(QString path, QString token, QStringList cut = {});
// POST of a JSON body, with the device token when one is given.
QCoro::Task<Answer> send(QString path, QJsonObject body, std::optional<QString> token);

}
