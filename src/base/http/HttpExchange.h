#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>

class QObject;

// The limits of one exchange. Both waits are limits on another process: the time scale never
// shrinks them below its floor (TimeScale::peerLimit).
struct HttpLimits {
    // The longest wait without data.
    std::chrono::milliseconds quiet;
    // The whole exchange, however the data arrives: an answer that trickles in fails too.
    std::chrono::milliseconds whole;
    // The largest answer read; a larger one is refused before it is read whole.
    qint64 answerBytes;
};

// What came back.
struct HttpOutcome {
    // A whole HTTP answer arrived (of any status); false when none did: no connection, a time-out,
    // the connection lost or the answer garbled half-way, or a request that would have had to be
    // sent again (HttpExchange::post). A request that changes something may have been carried out.
    bool answered = false;
    // The answer was larger than the limit (answered is then false).
    bool tooLarge = false;
    int status = 0;
    QByteArray body;
};

// Every HTTP exchange of the console with another process: the engine on this computer, the hub,
// the AI key check. It follows a redirect only to the same origin unless told otherwise (most
// requests carry the device token or a key).
namespace HttpExchange {
enum class Redirects {
    SameOrigin,
    // As a plain GET follows them: to any origin, never from https to http. Only for requests
    // that carry nothing secret.
    AnyOrigin,
};

// A read: the network layer may send it again (on a kept-alive connection that closed first).
// `owner`, when given, ends the exchange without an answer as it is destroyed.
QCoro::Task<HttpOutcome> get(QNetworkRequest request, HttpLimits limits, Redirects redirects = Redirects::SameOrigin,
                             const QObject *owner = nullptr);
// A request that changes something: it leaves the console at most once. When the connection
// closes before the first byte of the answer, Qt's network layer would send it again by itself, and
// the peer might act twice; here the body can be read only once, so the exchange ends without an
// answer instead.
QCoro::Task<HttpOutcome> post(QNetworkRequest request, QByteArray body, HttpLimits limits, const QObject *owner = nullptr);
}
