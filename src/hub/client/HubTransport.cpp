/*
 * Carries the hub client's GET and POST requests and turns each outcome into an answer or a thrown
 * Failure. Both build their request in hubRequest and end in read, which throws when no usable
 * exchange took place and otherwise keeps the status, whatever it is. A body that cannot be
 * accepted does not throw there: the answer is only left without the readable mark, and contents
 * throws once a caller asks for the body. Status rules can therefore run first.
 */
#include "hub/client/HubTransport.h"

#include "hub/HubAddress.h"
#include "hub/client/HubErrors.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
constexpr auto requestTimeout = 30s;

QNetworkRequest hubRequest(const QString &path, const std::optional<QString> &token)
{
    QNetworkRequest request(AppPaths::hubPage(path));
    // Without a token the header is left out entirely, as for a request made before the computer
    // has one.
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("X-VL-Billing-Types", "credits,own_key,internal");
    return request;
}

// Whether every list in the value, at any depth, holds at most the allowed number of entries.
bool withinListLimit(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        // The size is tested before the elements, so an overlong list is refused without walking
        // through it.
        return list.size() <= InputLimits::hubListEntries
            && std::all_of(list.begin(), list.end(), [](const QJsonValue &item) { return withinListLimit(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(), [](const QJsonValue &member) { return withinListLimit(member); });
    }
    return true;
}

// Lists named in cut are cut to the limit (their first entries kept) instead of making the answer unreadable.
HubClient::Answer read(const HttpOutcome &outcome, const QStringList &cut = {})
{
    // An oversized answer also has answered set to false, so this test must come first or it would
    // be reported as an unreachable hub.
    if (outcome.tooLarge)
        throw HubClient::unreadable();
    if (!outcome.answered)
        throw HubClient::Unreachable();
    HubClient::Answer answer;
    answer.status = outcome.status;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(outcome.body, &error);
    // The status is already set, so an error status with an HTML or empty body can still be judged
    // by it.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return answer;
    QJsonObject object = document.object();
    for (const QString &name : cut) {
        QJsonArray list = object.value(name).toArray();
        if (list.size() <= InputLimits::hubListEntries)
            continue;
        while (list.size() > InputLimits::hubListEntries)
            list.removeLast();
        // The list taken from the object is a separate value, so the shortened one has to be put
        // back.
        object.insert(name, list);
    }
    // Runs after the cutting, so a named list that was too long now passes; lists nested in its
    // remaining entries, and lists not named, still have to keep the limit.
    if (withinListLimit(object)) {
        answer.object = object;
        answer.readable = true;
    }
    return answer;
}
}

// Returns a reference into the given answer, so the answer must outlive its use; callers that keep
// the reference hold the answer in a local variable.
const QJsonObject &HubClient::contents(const Answer &answer)
{
    if (!answer.readable)
        throw unreadable();
    return answer.object;
}

// The outcome is marked unknown because the hub did answer and may have carried the request out,
// even though the result can't be read.
HubClient::Failure HubClient::unreadable()
{
    return Failure(QStringLiteral("The server sent an answer Vorlune can't read. Try again later."), true);
}

QCoro::Task<HubClient::Answer> HubClient::get(QString path, QString token, QStringList cut)
{
    const HttpOutcome outcome = co_await HttpExchange::get(hubRequest(path, token), exchangeLimits(requestTimeout));
    co_return read(outcome, cut);
}

QCoro::Task<HubClient::Answer> HubClient::send(QString path, QJsonObject body, std::optional<QString> token)
{
    QNetworkRequest request = hubRequest(path, token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpOutcome outcome = co_await HttpExchange::post(request, bytes, exchangeLimits(requestTimeout));
    // No list is named for cutting here, so an overlong list in the answer to a POST leaves it
    // unreadable.
    co_return read(outcome);
}
