#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>

// One HTTP exchange of the hub client or the key check. Every request gets a
// transfer time-out (the longest wait without data) and a deadline for the whole
// exchange of twice that, so that an answer that trickles in fails too; since most
// carry the device token or a key, it follows a redirect only to the same origin
// unless told otherwise. The answer is read as it arrives and refused past
// InputLimits::hubAnswerBytes.
struct HttpOutcome {
    // An HTTP answer arrived whole (of any status); false for a transport failure.
    bool answered = false;
    // The answer was larger than the limit (answered is then false).
    bool tooLarge = false;
    int status = 0;
    QByteArray body;
};

namespace HttpExchange {
enum class Redirects {
    SameOrigin,
    // As a plain GET follows them: to any origin, never from https to http. Only for requests
    // that carry nothing secret.
    AnyOrigin,
};

QCoro::Task<HttpOutcome> get(QNetworkRequest request, std::chrono::milliseconds timeout,
                             Redirects redirects = Redirects::SameOrigin);
QCoro::Task<HttpOutcome> post(QNetworkRequest request, QByteArray body, std::chrono::milliseconds timeout);
}
