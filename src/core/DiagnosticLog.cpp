#include "core/DiagnosticLog.h"

#include "base/AppPaths.h"

#include <QFile>
#include <QJsonDocument>

namespace {
// Oldest rotation first.
const char *const fileNames[] = {"shared.log.3", "shared.log.2", "shared.log.1", "shared.log"};

void appendEntries(const QString &path, double cutOff, QList<QJsonObject> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray contents = file.readAll();
    for (const QByteArray &line : contents.split('\n')) {
        if (line.isEmpty())
            continue;
        // A line that is not valid JSON (a torn write, bytes that are not UTF-8) is skipped on its own.
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            continue;
        const QJsonObject entry = document.object();
        const QJsonValue t = entry.value(QLatin1String("t"));
        if (!t.isDouble() || !(t.toDouble() > cutOff) || !entry.value(QLatin1String("msg")).isString())
            continue;
        entries.append(entry);
    }
}
}

QList<QJsonObject> DiagnosticLog::lastDays(double days)
{
    return lastDays(days, QDateTime::currentDateTimeUtc());
}

QList<QJsonObject> DiagnosticLog::lastDays(double days, const QDateTime &now)
{
    const double cutOff = now.toMSecsSinceEpoch() / 1000.0 - days * 86400.0;
    const QString folder = AppPaths::logs();
    QList<QJsonObject> entries;
    for (const char *name : fileNames)
        appendEntries(folder + QLatin1Char('/') + QLatin1String(name), cutOff, entries);
    return entries;
}
