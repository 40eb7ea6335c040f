#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>

// One HTTP exchange of the hub client or the key check. Every request gets a
// transfer time-out and follows a redirect only to the same origin, since these
// requests carry the device token or a key.
struct HttpOutcome {
    // An HTTP answer arrived (of any status); false for a transport failure.
    bool answered = false;
    int status = 0;
    QByteArray body;
};

namespace HttpExchange {
QCoro::Task<HttpOutcome> get(QNetworkRequest request, std::chrono::milliseconds timeout);
QCoro::Task<HttpOutcome> post(QNetworkRequest request, QByteArray body, std::chrono::milliseconds timeout);
}
