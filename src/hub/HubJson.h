#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Lenient reading of hub answers: a value of the wrong JSON type counts as
// absent, so the caller's default applies.
namespace HubJson {
std::optional<QString> text(const QJsonObject &object, const QString &key);
// Any JSON number.
std::optional<double> number(const QJsonObject &object, const QString &key);
// A JSON number that is a meaningful amount of dollars, hours or minutes: finite and at most
// InputLimits::hubFigure either way from zero.
std::optional<double> figure(const QJsonObject &object, const QString &key);
// The same, not below zero.
std::optional<double> unsignedFigure(const QJsonObject &object, const QString &key);
// An integral JSON number within [lowest, highest].
std::optional<int> integerIn(const QJsonObject &object, const QString &key, int lowest, int highest);
// Only an integral JSON number that fits the type.
std::optional<qint64> integer(const QJsonObject &object, const QString &key);
std::optional<int> smallInteger(const QJsonObject &object, const QString &key);
std::optional<qint64> integer(const QJsonValue &value);
std::optional<int> smallInteger(const QJsonValue &value);
std::optional<bool> boolean(const QJsonObject &object, const QString &key);
// A JSON number of seconds since 1970 (fractions allowed), as a UTC moment; a date before 1970 or
// after 9999 means nothing and is taken as absent.
std::optional<QDateTime> date(const QJsonObject &object, const QString &key);
// The object under `key`, or an empty one.
QJsonObject object(const QJsonObject &object, const QString &key);
bool hasObject(const QJsonObject &object, const QString &key);
// A list whose every element is an object; otherwise (absent, not a list,
// one element of another kind) the empty list.
QList<QJsonObject> objects(const QJsonObject &object, const QString &key);

bool isIntegral(double value);
// Seconds since 1970 as a UTC moment, clamped to what a date can hold.
QDateTime moment(double seconds);
}
