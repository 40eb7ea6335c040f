#include "ui/settings/congregation/RelativeDate.h"

#include <array>

namespace {
struct Unit {
    const char *name;
    const char *lastOne; // one unit back, named; null when it has no name
    const char *nextOne;
    QDateTime (*add)(const QDateTime &, int);
};

// How many whole units fit from `from` forward to `to` (from <= to).
int wholeUnits(const Unit &unit, const QDateTime &from, const QDateTime &to)
{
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

const std::array<Unit, 7> units{{
    {"year", "last year", "next year", [](const QDateTime &d, int n) { return d.addYears(n); }},
    {"month", "last month", "next month", [](const QDateTime &d, int n) { return d.addMonths(n); }},
    {"week", "last week", "next week", [](const QDateTime &d, int n) { return d.addDays(qint64(n) * 7); }},
    {"day", "yesterday", "tomorrow", [](const QDateTime &d, int n) { return d.addDays(n); }},
    {"hour", nullptr, nullptr, [](const QDateTime &d, int n) { return d.addSecs(qint64(n) * 3600); }},
    {"minute", nullptr, nullptr, [](const QDateTime &d, int n) { return d.addSecs(qint64(n) * 60); }},
    {"second", nullptr, nullptr, [](const QDateTime &d, int n) { return d.addSecs(n); }},
}};
}

QString RelativeDate::text(const QDateTime &moment, const QDateTime &now)
{
    if (!moment.isValid() || !now.isValid())
        return QString();
    const bool past = moment < now;
    const QDateTime from = (past ? moment : now).toLocalTime();
    const QDateTime to = (past ? now : moment).toLocalTime();
    for (const Unit &unit : units) {
        const int count = wholeUnits(unit, from, to);
        if (count == 0)
            continue;
        if (count == 1 && unit.lastOne)
            return QString::fromLatin1(past ? unit.lastOne : unit.nextOne);
        const QString amount = QString::number(count) + u' ' + QLatin1String(unit.name) + (count == 1 ? "" : "s");
        return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return QStringLiteral("now");
}
