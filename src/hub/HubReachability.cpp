/*
 * Asks the hub's health page once, without a token, and counts only an answer with status 200 as a
 * yes.
 */
#include "hub/HubClient.h"

#include "hub/HttpExchange.h"
#include "hub/HubAddress.h"

using namespace std::chrono_literals;

QCoro::Task<bool> HubClient::reachable()
{
    const HttpOutcome outcome = co_await HttpExchange::get(QNetworkRequest(AppPaths::hubPage(QStringLiteral("health"))), 8s);
    co_return outcome.answered && outcome.status == 200;
}
