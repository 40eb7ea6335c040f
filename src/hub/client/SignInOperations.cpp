/*
 * Covers the ways a computer gets connected to the hub: a connected one asks for a pairing code, a
 * new one trades a code for its device token, and a code can be sent by e-mail. Only the first
 * request carries a token, as the other two come from a computer that may have none yet. Statuses
 * with a meaning of their own get their own error, and the rest share messageOrServerError().
 */
#include "hub/client/HubClient.h"

#include "base/InputLimits.h"
#include "hub/HubJson.h"
#include "hub/client/HubStatusRules.h"
#include "hub/client/HubTransport.h"

#include <chrono>
#include <cmath>

using namespace HubJson;

QCoro::Task<Hub::PairingCode> HubClient::pairingCode(QString token)
{
    const Answer answer = co_await send(QStringLiteral("/api/vl/pairing-code"), QJsonObject(), token);
    if (missingRoute(answer))
        throw NotAvailable();
    if (answer.status == 429)
        throw Failure(QStringLiteral("Too many codes this hour. Try again later."));
    // Here the request carried a token, so a 403 is about this computer's sign-in, unlike the 403
    // in pair().
    if (answer.status == 403)
        throw SignedOut();
    const std::optional<QString> code = text(answer.object, QStringLiteral("code"));
    if (!answer.succeeded() || !code)
        throw Failure(messageOrServerError(answer));
    // A lifetime past a day is no code's, and is read as a value of another type would be. The
    // code's life counts from the answer's arrival on the monotonic clock.
    const std::optional<double> given = number(answer.object, QStringLiteral("expires_in"));
    // An answer of 600 gives 600 seconds; a missing or out-of-range value gives 900, which is 15
    // minutes. The bound holds on both sides of zero, which keeps the conversion to clock ticks
    // below in range. A small negative value is kept and gives a code that has already expired.
    const double lifetime = given && std::fabs(*given) <= InputLimits::codeLifetimeSeconds ? *given : 900.0;
    const auto left = std::chrono::duration_cast<Clock::Steady::duration>(std::chrono::duration<double>(lifetime));
    co_return Hub::PairingCode{*code, Clock::steady() + left};
}

QCoro::Task<Hub::Joined> HubClient::pair(QString code, QString deviceName)
{
    const QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("device_name"), deviceName}};
    const Answer answer = co_await send(QStringLiteral("/api/vl/pair"), body, std::nullopt);
    if (answer.succeeded()) {
        const QString token = text(answer.object, QStringLiteral("device_token")).value_or(QString());
        // A missing token was turned into an empty one above, so this catches both. Without a
        // token the join is useless, whatever else the answer holds.
        if (token.isEmpty())
            throw Failure(QStringLiteral("The server did not send a device token. Try again."));
        const QJsonObject congregation = object(answer.object, QStringLiteral("congregation"));
        const auto field = [&congregation](const char *key) {
            return text(congregation, QString::fromLatin1(key)).value_or(QString());
        };
        // Only the token is required. Other missing texts become empty, and a missing billing mode
        // is read as "credits".
        co_return Hub::Joined{
            token,
            text(answer.object, QStringLiteral("slug")).value_or(QString()),
            field("name"),
            field("church"),
            Hub::billingMode(text(answer.object, QStringLiteral("billing")).value_or(QStringLiteral("credits"))),
            field("unit_type"),
            field("stake"),
            field("address")};
    }
    if (answer.status == 429)
        throw Failure(tooManyTries(answer.object));
    // A 403 here is a refused code, never a sign-out.
    if (answer.status == 403 && text(answer.object, QStringLiteral("error")) == QStringLiteral("bad_code"))
        throw Failure(QStringLiteral("That code is wrong or has expired. Ask for a new one: codes work once, for 15 minutes."));
    // A 403 with any other error code ends here too.
    throw Failure(messageOrServerError(answer));
}

QCoro::Task<QString> HubClient::emailCode(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    const Answer answer = co_await send(QStringLiteral("/api/vl/email-code"), body, std::nullopt);
    // The default text does not say whether the address is known.
    if (answer.succeeded())
        co_return text(answer.object, QStringLiteral("message"))
            .value_or(QStringLiteral("If that e-mail belongs to a congregation, a code is on its way."));
    switch (answer.status) {
    case 422:
        throw Failure(QStringLiteral("That doesn't look like an e-mail address."));
    case 429:
        throw Failure(QStringLiteral("Too many codes asked for. Wait an hour, or use Add device on a connected Mac."));
    case 503:
        throw Failure(QStringLiteral(
            "Vorlune can't send e-mail yet. On a Mac that is already connected, open Settings → Congregation → Add device, and enter the code it shows."));
    default:
        throw Failure(messageOrServerError(answer));
    }
}
