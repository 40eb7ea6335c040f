#pragma once

// Waiting inside the event loop, and pushing operator-feed messages through the stand-in engine.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <functional>

namespace {
bool waitUntil(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QEventLoop pause;
        QTimer::singleShot(5, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

// Asks the stand-in to send the messages to the connected console; the number of connections reached.
int push(int port, const QJsonArray &messages)
{
    static QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/standin/feed").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(10000);
    QNetworkReply *reply = network.post(request,
                                        QJsonDocument(QJsonObject{{"messages", messages}}).toJson(QJsonDocument::Compact));
    waitUntil([reply] { return reply->isFinished(); }, 11000);
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object().value("delivered").toInt();
}
}
