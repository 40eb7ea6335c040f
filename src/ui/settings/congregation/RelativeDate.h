#pragma once

#include <QDateTime>
#include <QString>

// A past moment told relative to now in words, as people say it: "now", "5 minutes ago",
// "yesterday", "last week". The unit is the largest whole calendar unit (year, month, week, day,
// hour, minute, second) between the two moments in local time; one day, week, month or year back
// is named. A moment ahead of now (another computer's clock ahead of this one's, or this one's
// set back) reads "now". Empty when either moment is invalid.
namespace RelativeDate {
QString text(const QDateTime &moment, const QDateTime &now);
}
