/*
 * Converts a meeting time to and from its JSON object. The id is left out, and since equality
 * compares it too, a value read back never equals the one written.
 */
#include "core/MeetingTime.h"

QJsonObject MeetingTime::toJson() const
{
    return QJsonObject{{QStringLiteral("day"), day}, {QStringLiteral("time"), time}};
}

std::optional<MeetingTime> MeetingTime::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue day = object.value(QStringLiteral("day"));
    const QJsonValue time = object.value(QStringLiteral("time"));
    // A missing key reads as undefined and fails here too; the text itself is not checked.
    if (!day.isString() || !time.isString())
        return std::nullopt;
    MeetingTime meetingTime;
    meetingTime.day = day.toString();
    meetingTime.time = time.toString();
    return meetingTime;
}
