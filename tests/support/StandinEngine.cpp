#include "StandinEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QList<QJsonObject> readRecords(const QString &name)
{
    QList<QJsonObject> records;
    QFile file(StandinEngine::folder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A line still being written has no line end yet and does not parse: skip it.
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            records.append(document.object());
    }
    return records;
}
}

QString StandinEngine::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorlune/standin");
}

void StandinEngine::setBehaviour(const QJsonObject &behaviour)
{
    QDir().mkpath(folder());
    QSaveFile file(folder() + QStringLiteral("/behaviour.json"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the stand-in's behaviour.json");
    file.write(QJsonDocument(behaviour).toJson(QJsonDocument::Compact));
    if (!file.commit())
        qFatal("cannot write the stand-in's behaviour.json");
}

void StandinEngine::reset()
{
    QDir(folder()).removeRecursively();
}

QList<QJsonObject> StandinEngine::launches()
{
    return readRecords(QStringLiteral("launches.jsonl"));
}

QList<QJsonObject> StandinEngine::requests()
{
    return readRecords(QStringLiteral("requests.jsonl"));
}
