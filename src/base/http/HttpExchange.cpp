#include "base/http/HttpExchange.h"

#include "base/TimeScale.h"
#include "base/http/BoundedRead.h"
#include "base/http/ReplyDeadline.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <memory>

namespace {
// One manager per thread (a manager serves only the thread it lives in). The
// main thread's dies with the application, another thread's when it finishes.
QNetworkAccessManager &network()
{
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        QThread *thread = QThread::currentThread();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && thread == app->thread()) {
            manager = new QNetworkAccessManager(app);
        } else {
            QNetworkAccessManager *own = new QNetworkAccessManager;
            manager = own;
            // Emitted by the ending thread itself, so the manager is deleted in its own thread.
            QObject::connect(
                thread, &QThread::finished, thread, [own] { delete own; }, Qt::DirectConnection);
        }
    }
    return *manager;
}

struct DeleteLater {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// A request body that can be read once. Qt sends a request again by itself when the connection
// closes before the answer's first byte, after rewinding its body; this one cannot be rewound, so
// Qt ends the reply with ContentReSendError instead.
class OnceReadBody final : public QIODevice {
public:
    explicit OnceReadBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The end, as a sequential device tells it.
        if (m_read == m_bytes.size())
            return -1;
        const qint64 count = std::min(maxSize, m_bytes.size() - m_read);
        std::copy_n(m_bytes.constData() + m_read, count, data);
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_read = 0;
};

// The one rule for whether an answer came: the reply has an HTTP status and ended either
// without an error or with the error Qt gives that status (an HTTP error status is an answer, and
// so is a redirect that is not followed, whose 3xx stays the answer). A connection lost, timed out
// or garbled half-way, and a request that was not sent again, are not.
bool answered(const QNetworkReply &reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    switch (reply.error()) {
    case QNetworkReply::NoError:
    case QNetworkReply::ProtocolInvalidOperationError: // Qt's name for a 400 answer
    case QNetworkReply::ProxyAuthenticationRequiredError: // a 407 answer
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return true;
    case QNetworkReply::ContentReSendError:
        return false;
    default: {
        const QNetworkReply::NetworkError error = reply.error();
        return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
            || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    }
    }
}

void prepare(QNetworkRequest &request, const HttpLimits &limits, HttpExchange::Redirects redirects)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == HttpExchange::Redirects::AnyOrigin ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                         : QNetworkRequest::SameOriginRedirectPolicy);
    // Qt's transfer time-out may fire a little early: it is set only where it is the shorter limit.
    if (limits.quiet < limits.whole)
        request.setTransferTimeout(int(TimeScale::peerLimit(limits.quiet).count()));
}

QCoro::Task<HttpOutcome> finish(std::unique_ptr<QNetworkReply, DeleteLater> reply, HttpLimits limits, const QObject *owner)
{
    ReplyDeadline::set(reply.get(), TimeScale::peerLimit(limits.whole));
    if (owner)
        QObject::connect(owner, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    const std::shared_ptr<QByteArray> body = BoundedRead::start(reply.get(), limits.answerBytes);
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    HttpOutcome outcome;
    if (!BoundedRead::finish(*reply, *body, limits.answerBytes)) {
        outcome.tooLarge = true;
        co_return outcome;
    }
    if (!answered(*reply))
        co_return outcome;
    outcome.answered = true;
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.body = std::move(*body);
    co_return outcome;
}
}

QCoro::Task<HttpOutcome> HttpExchange::get(QNetworkRequest request, HttpLimits limits, Redirects redirects,
                                           const QObject *owner)
{
    prepare(request, limits, redirects);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().get(request));
    co_return co_await finish(std::move(reply), limits, owner);
}

QCoro::Task<HttpOutcome> HttpExchange::post(QNetworkRequest request, QByteArray body, HttpLimits limits, const QObject *owner)
{
    prepare(request, limits, Redirects::SameOrigin);
    // Sent as it is read, never buffered by Qt (a buffered copy could be sent again): that takes
    // the body's length in the request.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *upload = new OnceReadBody(std::move(body));
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().post(request, upload));
    upload->setParent(reply.get());
    co_return co_await finish(std::move(reply), limits, owner);
}
