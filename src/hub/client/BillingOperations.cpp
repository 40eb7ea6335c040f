/*
 * Fetches the billing record and the usage history, each with one GET. The status is checked
 * before the body is read, so an error status is reported as such even when its body is
 * unreadable.
 */
#include "hub/client/HubClient.h"

#include "hub/HubJson.h"
#include "hub/client/HubStatusRules.h"
#include "hub/client/HubTransport.h"

QCoro::Task<Hub::Billing> HubClient::billing(QString token)
{
    const Answer answer = co_await get(QStringLiteral("/api/vl/billing"), token);
    check(answer);
    co_return Hub::Billing::read(contents(answer));
}

QCoro::Task<Hub::Usage> HubClient::usage(QString token)
{
    // A history grows with the congregation: past the list limit, the rows the hub lists first are shown.
    const QStringList history{QStringLiteral("meetings"), QStringLiteral("charges")};
    const Answer answer = co_await get(QStringLiteral("/api/vl/usage"), token, history);
    check(answer);
    const QJsonObject &rows = contents(answer);
    Hub::Usage usage;
    // A single element that is not an object makes objects() return an empty list, so these rows
    // are then left out altogether while the charges are still read.
    for (const QJsonObject &row : HubJson::objects(rows, QStringLiteral("meetings")))
        usage.meetings.append(Hub::Meeting::read(row));
    for (const QJsonObject &row : HubJson::objects(rows, QStringLiteral("charges")))
        usage.charges.append(Hub::Charge::read(row));
    co_return usage;
}
