/*
 * Carries out the hub's payment requests, each a POST with the device token. Operations that
 * continue in the browser hand back an address only after BrowserAddress::accept has passed it.
 * Most problems reach the caller as a thrown Failure, while accountLink answers them with a fixed
 * page instead.
 */
#include "hub/client/HubClient.h"

#include "base/Deployment.h"
#include "hub/HubAddress.h"
#include "hub/HubJson.h"
#include "hub/client/BrowserAddress.h"
#include "hub/client/HubStatusRules.h"
#include "hub/client/HubTransport.h"

namespace {
// The text in what opens the sentence, so it starts with a capital.
QString notSetUp(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(" isn't set up yet. Write to ")
        + QString::fromLatin1(Deployment::supportEmail) + u'.';
}

// A page to open in the browser: 503 means the hub has no payment service yet.
QUrl pageAnswer(const HubClient::Answer &answer, const char *whatIsNotSetUp, const QString &didNotOpen)
{
    // Tested ahead of check() so that a 503 gets this wording.
    if (answer.status == 503)
        throw HubClient::Failure(notSetUp(whatIsNotSetUp));
    HubClient::check(answer);
    const std::optional<QUrl> page = BrowserAddress::accept(answer.object.value(QStringLiteral("url")));
    if (!page)
        throw HubClient::Failure(didNotOpen);
    return *page;
}
}

QCoro::Task<QUrl> HubClient::checkout(int usd, bool saveCard, QString token)
{
    // save_card is left out, not sent as false, when the card is not to be saved.
    QJsonObject body{{QStringLiteral("usd"), usd}};
    if (saveCard)
        body.insert(QStringLiteral("save_card"), true);
    const Answer answer = co_await send(QStringLiteral("/api/vl/checkout"), body, token);
    co_return pageAnswer(answer, "Buying credit", QStringLiteral("The payment page didn't open. Try again."));
}

QCoro::Task<QUrl> HubClient::cardSetup(QString token)
{
    const Answer answer = co_await send(QStringLiteral("/api/vl/card/setup"), QJsonObject(), token);
    co_return pageAnswer(answer, "Saving a card", QStringLiteral("Stripe's page didn't open. Try again."));
}

QCoro::Task<> HubClient::removeCard(QString token)
{
    check(co_await send(QStringLiteral("/api/vl/card/remove"), QJsonObject(), token));
}

QCoro::Task<Hub::TopUpResult> HubClient::topUp(int usd, QString requestID, QString token)
{
    // The request ID is passed on unchanged, so whether two calls carry the same one is up to the
    // caller.
    const QJsonObject body{{QStringLiteral("usd"), usd}, {QStringLiteral("request_id"), requestID}};
    const Answer answer = co_await send(QStringLiteral("/api/vl/topup"), body, token);
    const std::optional<QString> text = message(answer.object);
    const std::optional<QString> error = HubJson::text(answer.object, QStringLiteral("error"));
    if (answer.succeeded()) {
        // A 2xx answer with any other status, or with none, counts as paid.
        if (HubJson::text(answer.object, QStringLiteral("status")) == QStringLiteral("requires_action")) {
            // The card was not charged yet: without a page to confirm on, the purchase did not happen.
            const std::optional<QUrl> page = BrowserAddress::accept(answer.object.value(QStringLiteral("url")));
            if (!page)
                throw Failure(QStringLiteral("The card confirmation page didn't open. Try again."));
            co_return Hub::TopUpResult::confirm(*page);
        }
        co_return Hub::TopUpResult::paid(text.value_or(QStringLiteral("Payment made. The hours show in a few seconds.")));
    }
    if (answer.status == 503)
        throw Failure(notSetUp("Buying credit"));
    // These two refusals are a result, not a failure: they tell the caller to go through the
    // checkout page. A 409 with another error code falls through to reject().
    if (answer.status == 409 && (error == QStringLiteral("no_card") || error == QStringLiteral("needs_checkout")))
        co_return Hub::TopUpResult::checkout(text.value_or(QString()));
    if (answer.status == 402)
        throw Failure(text.value_or(QStringLiteral("Your card was declined.")));
    // No value is returned past this point, so the coroutine relies on reject() to throw.
    reject(answer);
}

QCoro::Task<> HubClient::setAutoTopUp(bool enabled, int usd, QString token)
{
    const QJsonObject body{{QStringLiteral("enabled"), enabled}, {QStringLiteral("usd"), usd}};
    check(co_await send(QStringLiteral("/api/vl/auto-topup"), body, token));
}

QCoro::Task<QUrl> HubClient::accountLink(QString token)
{
    // Used for a refused request, an address that is not accepted and a thrown Failure alike, so
    // none of these leaves the caller without a page. Exceptions of other types still pass
    // through.
    const QUrl fallback = AppPaths::hubPage(QStringLiteral("account"));
    try {
        const Answer answer = co_await send(QStringLiteral("/api/vl/web/link"), QJsonObject(), token);
        if (!answer.succeeded())
            co_return fallback;
        co_return BrowserAddress::accept(answer.object.value(QStringLiteral("url"))).value_or(fallback);
    } catch (const Failure &) {
        co_return fallback;
    }
}
