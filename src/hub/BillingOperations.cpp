/*
 * Fetches the billing state and the usage history from the hub as coroutines. Both await the GET
 * and pass the answer to check before they read its contents, then hand the JSON to the records'
 * own read functions.
 */
#include "hub/HubClient.h"

#include "hub/HubJson.h"
#include "hub/HubStatusRules.h"
#include "hub/HubTransport.h"

QCoro::Task<HubClient::Billing> HubClient::billing(QString token)
{
    const Answer answer = co_await get(QStringLiteral("/api/vl/billing"), token);
    check(answer);
    co_return Billing::read(contents(answer));
}

QCoro::Task<HubClient::Usage> HubClient::usage(QString token)
{
    const Answer answer = co_await get(QStringLiteral("/api/vl/usage"), token);
    check(answer);
    const QJsonObject &history = contents(answer);
    Usage usage;
    for (const QJsonObject &row : HubJson::objects(history, QStringLiteral("meetings")))
        usage.meetings.append(Meeting::read(row));
    for (const QJsonObject &row : HubJson::objects(history, QStringLiteral("charges")))
        usage.charges.append(Charge::read(row));
    co_return usage;
}
