#pragma once

// Small helpers for the model tests that run the stand-in engine.

#include "EngineStateText.h"
#include "KeychainTesting.h"
#include "ModelRig.h"
#include "StandinEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <memory>
#include <optional>

namespace ModelTesting {
// The requests that change something (POST), in order, after the first `skip` records.
inline QStringList posts(qsizetype skip = 0)
{
    QStringList found;
    for (const QString &line : engineRequests(skip)) {
        if (line.startsWith(QLatin1String("POST ")))
            found.append(line);
    }
    return found;
}

// Posts to the stand-in engine directly, as another client would; returns the HTTP status.
inline int postToEngine(const Engine &engine, const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(engine.client().port()).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(10000);
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// GETs a path of the stand-in engine directly, as another client would: the answer's JSON object,
// or nothing when none came with status 200.
inline std::optional<QJsonObject> getFromEngine(const Engine &engine, const QString &path)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(engine.client().port()).arg(path)));
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Stored engine state the stand-in starts from: its settings and installed packages.
inline void seedEngine(const QJsonObject &settings, const QStringList &installed)
{
    QDir().mkpath(StandinEngine::folder());
    QFile file(StandinEngine::folder() + QStringLiteral("/engine-state.json"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot seed the stand-in engine");
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("settings"), settings},
                                         {QStringLiteral("installed"), QJsonArray::fromStringList(installed)}})
                   .toJson());
}

// Stores one of the console's secrets in this program's keyring; skips the test where there is none.
inline void storeSecret(Keychain::Item item, const QString &text)
{
    if (!KeychainTesting::set(item, text))
        QSKIP("the Secret Service is not available: run the tests inside dbus-run-session with an unlocked keyring");
}

// A meeting's languages as the engine writes them.
inline QJsonObject meeting(const QStringList &speakers, const QStringList &targets)
{
    return {{QStringLiteral("speakers"), QJsonArray::fromStringList(speakers)},
            {QStringLiteral("targets"), QJsonArray::fromStringList(targets)}};
}

// Speech recognition, English and French installed: a meeting en → fr can start.
inline void seedReady()
{
    seedEngine({}, {QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr")});
}
}

#define WAIT_RUNNING(engine) QTRY_COMPARE_WITH_TIMEOUT((engine).state(), Engine::State::running(), 30000)
