/*
 * Reads and changes the congregation's account at the hub, with one request per operation. The
 * operations that return an account hand their answer to accountAnswer, which either parses the
 * record or picks the error to throw, so these changes need no second request to fetch the
 * account. changeSlug returns a text instead and relies on the general status rule in check.
 */
#include "hub/client/HubClient.h"

#include "hub/HubJson.h"
#include "hub/client/HubStatusRules.h"
#include "hub/client/HubTransport.h"

namespace {
// The rule for answers that carry the congregation's account.
Hub::Account accountAnswer(const HubClient::Answer &answer)
{
    // Tested ahead of the fallback at the end, which would otherwise report an unknown route as an
    // ordinary server failure.
    if (HubClient::missingRoute(answer))
        throw HubClient::NotAvailable();
    // A 2xx status alone is not enough: contents throws when the body could not be read.
    if (answer.succeeded())
        return Hub::Account::read(HubClient::contents(answer));
    if (answer.status == 422)
        throw HubClient::Failure(QStringLiteral("That doesn't look like an e-mail address."));
    if (answer.status == 403)
        throw HubClient::SignedOut();
    throw HubClient::Failure(HubClient::messageOrServerError(answer));
}
}

QCoro::Task<Hub::Account> HubClient::account(QString token)
{
    co_return accountAnswer(co_await get(QStringLiteral("/api/vl/account"), token));
}

QCoro::Task<Hub::Account> HubClient::addEmail(QString email, bool main, QString token)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("main"), main}};
    co_return accountAnswer(co_await send(QStringLiteral("/api/vl/emails"), body, token));
}

QCoro::Task<Hub::Account> HubClient::setMainEmail(QString email, QString token)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    co_return accountAnswer(co_await send(QStringLiteral("/api/vl/emails/main"), body, token));
}

QCoro::Task<Hub::Account> HubClient::removeEmail(QString email, QString token)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    co_return accountAnswer(co_await send(QStringLiteral("/api/vl/emails/remove"), body, token));
}

QCoro::Task<Hub::Account> HubClient::revokeDevice(qint64 id, QString token)
{
    const QJsonObject body{{QStringLiteral("id"), id}};
    co_return accountAnswer(co_await send(QStringLiteral("/api/vl/devices/revoke"), body, token));
}

QCoro::Task<QString> HubClient::changeSlug(QString slug, QString token)
{
    const QJsonObject body{{QStringLiteral("slug"), slug}};
    const Answer answer = co_await send(QStringLiteral("/api/vl/slug"), body, token);
    check(answer);
    // When a readable answer has no text under "slug", the requested slug is returned as the one
    // in force.
    co_return HubJson::text(contents(answer), QStringLiteral("slug")).value_or(slug);
}
