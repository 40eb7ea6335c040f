#pragma once

#include <QDateTime>
#include <QString>

// A moment told relative to now in words, as people say it: "now", "5 minutes ago",
// "yesterday", "last week", "in 3 hours", "next month". The unit is the largest whole calendar
// unit (year, month, week, day, hour, minute, second) between the two moments in local time;
// one day, week, month or year back or ahead is named. Empty when either moment is invalid.
namespace RelativeDate {
QString text(const QDateTime &moment, const QDateTime &now);
}
