/*
 * Reads typed values out of the hub's JSON and turns what is missing, mistyped or out of range
 * into an empty optional, object or list, so callers choose their own defaults. The readers narrow
 * one another: unsignedFigure builds on figure and figure on number, while integerIn builds on
 * smallInteger and smallInteger on integer. Types are not converted, so the string "5" is not a
 * number.
 */
#include "hub/HubJson.h"

#include "base/InputLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// About 300,000 years either side of 1970: far past any date the hub sends, well inside QDateTime.
constexpr double maxSeconds = 1e13;
// The dates a hub answer may state: from 1970 to the end of 9999 (UTC).
constexpr double lastDateSeconds = 253402300799.999;
}

// An empty string still counts as a value; only a missing key or another type gives nothing.
std::optional<QString> HubJson::text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> HubJson::number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<double> HubJson::figure(const QJsonObject &object, const QString &key)
{
    const std::optional<double> value = number(object, key);
    if (!value || !std::isfinite(*value) || std::fabs(*value) > InputLimits::hubFigure)
        return std::nullopt;
    return value;
}

std::optional<double> HubJson::unsignedFigure(const QJsonObject &object, const QString &key)
{
    const std::optional<double> value = figure(object, key);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

std::optional<int> HubJson::integerIn(const QJsonObject &object, const QString &key, int lowest, int highest)
{
    const std::optional<int> value = smallInteger(object, key);
    if (!value || *value < lowest || *value > highest)
        return std::nullopt;
    return value;
}

bool HubJson::isIntegral(double value)
{
    // Infinity equals its own floor, so it has to be ruled out separately. 3.0 passes and 3.5 does
    // not.
    return std::isfinite(value) && std::floor(value) == value;
}

std::optional<qint64> HubJson::integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double approximate = value.toDouble();
    // qint64 ends near 9.22e18; the slightly lower bound keeps values rounded to double inside
    // that range.
    if (!isIntegral(approximate) || std::fabs(approximate) >= 9.2e18)
        return std::nullopt;
    // Read again from the JSON value, since a double holds whole numbers exactly only up to 2^53
    // and a large id could otherwise change.
    return value.toInteger();
}

std::optional<int> HubJson::smallInteger(const QJsonValue &value)
{
    const std::optional<qint64> whole = integer(value);
    // Compared as qint64 before the cast, so 3000000000 is refused instead of wrapping.
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*whole);
}

std::optional<qint64> HubJson::integer(const QJsonObject &object, const QString &key)
{
    return integer(object.value(key));
}

std::optional<int> HubJson::smallInteger(const QJsonObject &object, const QString &key)
{
    return smallInteger(object.value(key));
}

std::optional<bool> HubJson::boolean(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

QDateTime HubJson::moment(double seconds)
{
    // NaN would pass through clamp unchanged, so non-finite input becomes 1970 first. The clamp
    // also keeps the milliseconds, at most 1e16, within qint64.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, -maxSeconds, maxSeconds) : 0.0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(clamped * 1000.0)), Qt::UTC);
}

std::optional<QDateTime> HubJson::date(const QJsonObject &object, const QString &key)
{
    const std::optional<double> seconds = number(object, key);
    // Phrased as "not inside the range" so that NaN, which fails every comparison, is refused too.
    if (!seconds || !(*seconds >= 0 && *seconds <= lastDateSeconds))
        return std::nullopt;
    return moment(*seconds);
}

QJsonObject HubJson::object(const QJsonObject &object, const QString &key)
{
    // A missing key or another type gives an empty object, in which further lookups simply find
    // nothing; hasObject tells the cases apart.
    return object.value(key).toObject();
}

bool HubJson::hasObject(const QJsonObject &object, const QString &key)
{
    return object.value(key).isObject();
}

QList<QJsonObject> HubJson::objects(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return {};
    QList<QJsonObject> items;
    for (const QJsonValue item : value.toArray()) {
        // One entry that is not an object empties the whole list, so an empty result can mean
        // missing, malformed or truly empty.
        if (!item.isObject())
            return {};
        items.append(item.toObject());
    }
    return items;
}
