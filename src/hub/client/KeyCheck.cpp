/*
 * Judges an AI key or token, answering with nothing when it passes and with a Failure holding the
 * text to show when it does not. A key with the OAuth prefix is judged by its shape alone. Any
 * other key is tried on the vendor's model list, and the HTTP status decides.
 */
#include "hub/client/HubClient.h"

#include "base/Deployment.h"
#include "hub/client/HubTransport.h"
#include "hub/client/VendorAPI.h"

#include <QTextBoundaryFinder>

using namespace std::chrono_literals;

namespace {
// An OAuth-style token is never sent anywhere: it passes when it is long
// enough and made only of letters, numbers, "-" and "_".
bool looksComplete(const QString &token)
{
    // Goes grapheme by grapheme, testing the first code point of each, so a letter with combining
    // accents counts once.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, token);
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end != -1; end = characters.toNextBoundary()) {
        const char32_t first = QStringView(token).mid(start, end - start).toUcs4().value(0);
        if (!QChar::isLetterOrNumber(first) && first != U'-' && first != U'_')
            return false;
        ++count;
        start = end;
    }
    return count >= 40;
}

QUrl modelsAddress()
{
    // Trailing slashes go first, so "/proxy/" and "/proxy" both give "/proxy/v1/models".
    QUrl url = VendorAPI::address();
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1/models"));
    url.setQuery(QStringLiteral("limit=1"));
    return url;
}
}

QCoro::Task<std::optional<HubClient::Failure>> HubClient::checkAPIKey(QString key)
{
    // This branch must stay ahead of the request, which would send the token out.
    if (key.startsWith(QLatin1String(Deployment::oauthTokenPrefix))) {
        if (looksComplete(key))
            co_return std::nullopt;
        co_return Failure(QStringLiteral("That token looks incomplete. Copy it again."));
    }
    QNetworkRequest request(modelsAddress());
    request.setRawHeader("x-api-key", key.toUtf8());
    request.setRawHeader("anthropic-version", Deployment::vendorAPIVersion);
    const HttpOutcome outcome = co_await HttpExchange::get(request, exchangeLimits(15s));
    if (!outcome.answered)
        co_return Failure(QStringLiteral("Cannot check the key right now. Is the internet connected?"));
    // Only 200 passes. A 429 or 500 says nothing about the key, so the default text asks for
    // another try.
    switch (outcome.status) {
    case 200:
        co_return std::nullopt;
    case 401:
        co_return Failure(QStringLiteral("This key was not accepted. Copy it again from the console."));
    case 403:
        co_return Failure(QStringLiteral("This key is not allowed to use the API (check the workspace)."));
    default:
        co_return Failure(QStringLiteral("The key check answered %1. Try again in a minute.").arg(outcome.status));
    }
}
