/*
 * Sends GET and POST requests through Qt's network manager and delivers the result from a
 * coroutine. Both calls prepare the request, send it with the calling thread's manager and pass
 * ownership of the reply to finish, which waits for it and copies out the status and body. A
 * failed transfer is reported through the outcome's answered flag.
 */
#include "hub/HttpExchange.h"

#include "engine/TimeScale.h"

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
    // QPointer turns null when the manager is destroyed, so a later call on this thread makes a
    // new one instead of using a dangling pointer.
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        QThread *thread = QThread::currentThread();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && thread == app->thread()) {
            manager = new QNetworkAccessManager(app);
        } else {
            manager = new QNetworkAccessManager;
            QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater);
        }
    }
    return *manager;
}

// Deletes the reply through the event loop, because the coroutine may be resumed from the reply's
// own finished signal, where an immediate delete is not allowed.
struct DeleteLater {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

void prepare(QNetworkRequest &request, std::chrono::milliseconds timeout)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Qt takes a time-out of 0 as none at all, so a scaled value that rounds down to 0 is raised
    // to 1 ms.
    request.setTransferTimeout(std::max(1, TimeScale::scaledMs(int(timeout.count()))));
}

QCoro::Task<HttpOutcome> finish(std::unique_ptr<QNetworkReply, DeleteLater> reply)
{
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    HttpOutcome outcome;
    // The status exists only if an HTTP response arrived. A 404 therefore counts as answered, body
    // included, while a refused connection returns the default outcome with status 0.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect that is not followed (another origin) stays the answer, with its 3xx status.
    if (!status.isValid())
        co_return outcome;
    outcome.answered = true;
    outcome.status = status.toInt();
    outcome.body = reply->readAll();
    co_return outcome;
}
}

QCoro::Task<HttpOutcome> HttpExchange::get(QNetworkRequest request, std::chrono::milliseconds timeout)
{
    prepare(request, timeout);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().get(request));
    co_return co_await finish(std::move(reply));
}

QCoro::Task<HttpOutcome> HttpExchange::post(QNetworkRequest request, QByteArray body, std::chrono::milliseconds timeout)
{
    prepare(request, timeout);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().post(request, body));
    co_return co_await finish(std::move(reply));
}
