#include "hub/client/HubClient.h"

#include "hub/HubAddress.h"
#include "hub/client/HubTransport.h"

using namespace std::chrono_literals;

QCoro::Task<bool> HubClient::reachable()
{
    // The probe carries no token or key: it may follow the hub's redirect wherever it leads.
    const HttpOutcome outcome = co_await HttpExchange::get(QNetworkRequest(AppPaths::hubPage(QStringLiteral("health"))),
                                                           exchangeLimits(8s), HttpExchange::Redirects::AnyOrigin);
    co_return outcome.answered &&outcome.status == 200;
}
