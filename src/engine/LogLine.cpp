#include "engine/LogLine.h"

#include <QJsonValue>

LogLine LogLine::fromMessage(const QJsonObject &message)
{
    const QJsonValue level = message.value(QLatin1StringView("level"));
    const QJsonValue text = message.value(QLatin1StringView("text"));
    return LogLine{QUuid::createUuid(), level.isString() ? level.toString() : QStringLiteral("info"),
                   text.isString() ? text.toString() : QString()};
}
