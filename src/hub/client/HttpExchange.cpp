#include "hub/client/HttpExchange.h"

#include "base/BoundedRead.h"
#include "base/InputLimits.h"
#include "base/ReplyDeadline.h"
#include "base/TimeScale.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <QCoro/QCoroNetworkReply>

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

// Whether a reply that has a status is a whole answer: an HTTP error status
// is, and so is a redirect that is not followed (to another origin), whose 3xx
// stays the answer; a connection lost, timed out or garbled half-way is not.
bool isAnswer(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ProtocolInvalidOperationError: // Qt's name for a 400 answer
    case QNetworkReply::ProxyAuthenticationRequiredError: // a 407 answer
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return true;
    default:
        return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
            || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    }
}

void prepare(QNetworkRequest &request, std::chrono::milliseconds timeout,
             HttpExchange::Redirects redirects = HttpExchange::Redirects::SameOrigin)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == HttpExchange::Redirects::AnyOrigin ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                         : QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(TimeScale::peerLimit(timeout));
}

QCoro::Task<HttpOutcome> finish(std::unique_ptr<QNetworkReply, DeleteLater> reply, std::chrono::milliseconds timeout)
{
    // The transfer time-out fires only after that long without data: the whole exchange gets twice as long.
    ReplyDeadline::set(reply.get(), TimeScale::peerLimit(2 * timeout));
    const std::shared_ptr<QByteArray> body = BoundedRead::start(reply.get(), InputLimits::hubAnswerBytes);
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    HttpOutcome outcome;
    if (!BoundedRead::finish(*reply, *body, InputLimits::hubAnswerBytes)) {
        outcome.tooLarge = true;
        co_return outcome;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !isAnswer(reply->error()))
        co_return outcome;
    outcome.answered = true;
    outcome.status = status.toInt();
    outcome.body = std::move(*body);
    co_return outcome;
}
}

QCoro::Task<HttpOutcome> HttpExchange::get(QNetworkRequest request, std::chrono::milliseconds timeout, Redirects redirects)
{
    prepare(request, timeout, redirects);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().get(request));
    co_return co_await finish(std::move(reply), timeout);
}

QCoro::Task<HttpOutcome> HttpExchange::post(QNetworkRequest request, QByteArray body, std::chrono::milliseconds timeout)
{
    prepare(request, timeout);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().post(request, body));
    co_return co_await finish(std::move(reply), timeout);
}
