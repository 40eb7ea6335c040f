/*
 * Sends the hub client's GET and POST requests and turns each exchange into an answer made of a
 * status and a JSON object. Both forms build their request in hubRequest, wait for the exchange
 * and pass its outcome through read. A missing answer is thrown as a Failure, while an HTTP error
 * status is returned for the caller to judge.
 */
#include "hub/HubTransport.h"

#include "hub/HttpExchange.h"
#include "hub/HubAddress.h"
#include "hub/HubErrors.h"

#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {
constexpr auto requestTimeout = 30s;

QNetworkRequest hubRequest(const QString &path, const std::optional<QString> &token)
{
    QNetworkRequest request(AppPaths::hubPage(path));
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("X-VL-Billing-Types", "credits,own_key,internal");
    return request;
}

HubClient::Answer read(const HttpOutcome &outcome)
{
    if (!outcome.answered)
        throw HubClient::Failure(QStringLiteral("Cannot reach ") + HubAddress::hostForMessages()
                                 + QStringLiteral(". Is the internet connected?"),
                                 true);
    HubClient::Answer answer;
    answer.status = outcome.status;
    // A body that is not JSON, or whose top level is not an object, gives an empty object here, so
    // the status still reaches the caller.
    answer.object = QJsonDocument::fromJson(outcome.body).object();
    return answer;
}
}

QCoro::Task<HubClient::Answer> HubClient::get(QString path, QString token)
{
    const HttpOutcome outcome = co_await HttpExchange::get(hubRequest(path, token), requestTimeout);
    co_return read(outcome);
}

QCoro::Task<HubClient::Answer> HubClient::send(QString path, QJsonObject body, std::optional<QString> token)
{
    QNetworkRequest request = hubRequest(path, token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpOutcome outcome = co_await HttpExchange::post(request, bytes, requestTimeout);
    co_return read(outcome);
}
