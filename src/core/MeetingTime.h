#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One weekly meeting time of the congregation. The id is made afresh for every
// value (also when read from a file) and is never stored.
struct MeetingTime {
    QUuid id = QUuid::createUuid();
    QString day = QStringLiteral("sun");
    QString time = QStringLiteral("10:00");

    bool operator==(const MeetingTime &other) const = default;

    // {"day": ..., "time": ...}; the object's sorted keys give the stored order.
    QJsonObject toJson() const;
    // Both keys must hold strings; anything else gives nothing.
    static std::optional<MeetingTime> fromJson(const QJsonValue &value);
};
