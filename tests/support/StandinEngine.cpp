#include "StandinEngine.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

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
    return records(folder() + QStringLiteral("/launches.jsonl"));
}

QList<QJsonObject> StandinEngine::requests()
{
    return records(folder() + QStringLiteral("/requests.jsonl"));
}

QList<QJsonObject> StandinEngine::records(const QString &path)
{
    QList<QJsonObject> records;
    QFile file(path);
    // A file that cannot be opened counts as no records, as after reset().
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A line still being written has no line end yet and does not parse: skip it.
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // A final line end leaves an empty last piece, so two complete lines split into three
        // pieces and give two records.
        if (document.isObject())
            records.append(document.object());
    }
    return records;
}

QJsonObject StandinEngine::control(int port, const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Generous: a loaded machine, or a frame of many megabytes to send.
    request.setTransferTimeout(60000);
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout aborts the reply, which emits finished too, so this loop ends even
    // without an answer.
    loop.exec();
    // Deletion is only scheduled here, so the reply can still be read below.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}
