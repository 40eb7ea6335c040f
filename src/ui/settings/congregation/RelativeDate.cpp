/*
 * Turns the gap between two moments into one short phrase by trying the units from year down to
 * second and taking the first that fits at least once.
 */
#include "ui/settings/congregation/RelativeDate.h"

#include <array>

namespace {
struct Unit {
    const char *name;
    const char *lastOne; // one unit back, named; null when it has no name
    QDateTime (*add)(const QDateTime &, int);
};

// How many whole units fit from `from` forward to `to` (from < to).
int wholeUnits(const Unit &unit, const QDateTime &from, const QDateTime &to)
{
    // At each step count units still fit. For 13 seconds count grows 1, 3, 7 and stops as 15 is
    // too many; narrowing by 4, 2, 1 then gives 11, 13, 13. Each try adds to the original moment,
    // so clamped month ends do not add up.
    int count = 0;
    // Grows fast, then narrows: a count of seconds can be large.
    int step = 1;
    while (unit.add(from, count + step) <= to) {
        count += step;
        step *= 2;
    }
    while (step > 1) {
        step /= 2;
        if (unit.add(from, count + step) <= to)
            count += step;
    }
    return count;
}

// Largest first: text() stops at the first unit that fits, so the order decides the wording.
const std::array<Unit, 7> units{{
    {"year", "last year", [](const QDateTime &d, int n) { return d.addYears(n); }},
    {"month", "last month", [](const QDateTime &d, int n) { return d.addMonths(n); }},
    {"week", "last week", [](const QDateTime &d, int n) { return d.addDays(qint64(n) * 7); }},
    {"day", "yesterday", [](const QDateTime &d, int n) { return d.addDays(n); }},
    {"hour", nullptr, [](const QDateTime &d, int n) { return d.addSecs(qint64(n) * 3600); }},
    {"minute", nullptr, [](const QDateTime &d, int n) { return d.addSecs(qint64(n) * 60); }},
    {"second", nullptr, [](const QDateTime &d, int n) { return d.addSecs(n); }},
}};
}

QString RelativeDate::text(const QDateTime &moment, const QDateTime &now)
{
    if (!moment.isValid() || !now.isValid())
        return QString();
    if (moment >= now)
        return QStringLiteral("now");
    // Whole units count, not dates: 23:00 seen at 01:00 reads "2 hours ago", not "yesterday".
    const QDateTime from = moment.toLocalTime();
    const QDateTime to = now.toLocalTime();
    for (const Unit &unit : units) {
        const int count = wholeUnits(unit, from, to);
        if (count == 0)
            continue;
        if (count == 1 && unit.lastOne)
            return QString::fromLatin1(unit.lastOne);
        return QString::number(count) + u' ' + QLatin1String(unit.name) + (count == 1 ? "" : "s") + QStringLiteral(" ago");
    }
    // Reached when less than one second lies between the two.
    return QStringLiteral("now");
}
