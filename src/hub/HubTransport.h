#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The two request forms every hub operation is built on. Internal to the hub client.
namespace HubClient {

// A hub answer: the body read as a JSON object (empty when it is not one) and
// the HTTP status.
struct Answer {
    QJsonObject object;
    int status = 0;
    bool succeeded() const { return status >= 200 && status <= 299; }
};

// GET with the device token. Throws Failure ("Cannot reach …") on a transport failure.
QCoro::Task<Answer> get(QString path, QString token);
// POST of a JSON body, with the device token when one is given.
QCoro::Task<Answer> send(QString path, QJsonObject body, std::optional<QString> token);

}
