/*
 * Decides what a hub answer means: success, or which error to throw and with which text.
 * Operations call check, which passes a 2xx answer and hands the others to reject; reject sorts
 * them by route and status. The wording comes from the answer's own "message" or "detail" where
 * there is one, with a fixed text as the fallback. Nothing here keeps state between calls.
 */
#include "hub/client/HubStatusRules.h"

#include "hub/HubJson.h"
#include "hub/client/HubErrors.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

std::optional<QString> HubClient::detail(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("detail"));
    if (value.isString())
        return value.toString();
    if (!value.isArray())
        return std::nullopt;
    QStringList lines;
    for (const QJsonValue item : value.toArray()) {
        // An item that is not an object makes the whole list count as absent, whereas an object
        // without a text "msg" is merely skipped.
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject problem = item.toObject();
        const std::optional<QString> msg = HubJson::text(problem, QStringLiteral("msg"));
        if (!msg)
            continue;
        const QJsonArray location = problem.value(QStringLiteral("loc")).toArray();
        if (location.isEmpty()) {
            lines.append(*msg);
            continue;
        }
        // Only the last step of the path names the field: a "loc" of ["body", "device_name"] with
        // the msg "Field required" becomes "device name: Field required".
        const QJsonValue last = location.last();
        QString field;
        if (last.isString())
            field = last.toString();
        else if (last.isDouble())
            field = HubJson::isIntegral(last.toDouble())
                ? QString::number(last.toInteger())
                : QString::number(last.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            field = QString::fromUtf8(QJsonDocument(QJsonArray{last}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        lines.append(field.replace(u'_', u' ') + QStringLiteral(": ") + *msg);
    }
    return lines.join(u'\n');
}

std::optional<QString> HubClient::message(const QJsonObject &object)
{
    if (const std::optional<QString> text = HubJson::text(object, QStringLiteral("message")))
        return text;
    return detail(object);
}

QString HubClient::messageOrServerError(const Answer &answer)
{
    return message(answer.object).value_or(QStringLiteral("Server error %1.").arg(answer.status));
}

bool HubClient::missingRoute(const Answer &answer)
{
    if (answer.status != 404 && answer.status != 405)
        return false;
    // An empty object also stands for a body that could not be read, so a 404 with an HTML page
    // counts as a missing route.
    if (answer.object.isEmpty())
        return true;
    if (answer.object.contains(QStringLiteral("error")))
        return false;
    const QJsonValue detail = answer.object.value(QStringLiteral("detail"));
    if (!detail.isString())
        return true;
    // Any other text, or an "error" member, means that the hub handled the request itself and its
    // 404 is a real outcome.
    const QString text = detail.toString();
    return text == u"Not Found" || text == u"Method Not Allowed";
}

void HubClient::check(const Answer &answer)
{
    if (!answer.succeeded())
        reject(answer);
}

void HubClient::reject(const Answer &answer)
{
    // Has to come first, or a missing route would fall through to the last line and be shown as a
    // general failure.
    if (missingRoute(answer))
        throw NotAvailable();
    if (answer.status == 429)
        throw Failure(message(answer.object).value_or(QStringLiteral("Too many tries. Try again later.")));
    if (answer.status == 403)
        throw SignedOut();
    // From 500 up the request may have been carried out before the error, so the outcome is marked
    // unknown; a 400 is a definite refusal.
    throw Failure(messageOrServerError(answer), answer.status >= 500);
}

QString HubClient::tooManyTries(const QJsonObject &object)
{
    const double seconds = HubJson::number(object, QStringLiteral("retry_after")).value_or(60.0);
    // Rounds up so that the wait is not understated: 61 seconds give 2 minutes, while 60 or fewer,
    // or no number at all, give 1.
    const double minutes = std::ceil(seconds / 60.0);
    qint64 count = 1;
    // Converting a double beyond the range of qint64 is undefined, so values near its limit of
    // about 9.22e18 are replaced by the maximum before the cast below.
    if (std::isnan(minutes) || minutes >= 9.2e18)
        count = std::numeric_limits<qint64>::max();
    else if (minutes >= 2)
        count = qint64(minutes);
    return QStringLiteral("Too many tries. Try again in %1 minute%2.")
        .arg(count)
        .arg(count >= 2 ? QStringLiteral("s") : QString());
}
