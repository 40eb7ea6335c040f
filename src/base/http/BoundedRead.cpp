/*
 * Collects a reply's body in a shared buffer through signal handlers, and marks the reply with a
 * property when it passes the limit, so that a refusal can be told from other aborts.
 */
#include "base/http/BoundedRead.h"

namespace {
const char *const oversizedProperty = "vorluneOversized";
}

std::shared_ptr<QByteArray> BoundedRead::start(QNetworkReply *reply, qint64 limit)
{
    auto body = std::make_shared<QByteArray>();
    reply->setReadBufferSize(64 * 1024);
    const auto refuse = [reply, body] {
        body->clear();
        // Marked before abort(), which emits finished at once: whoever waits for that asks
        // refused().
        reply->setProperty(oversizedProperty, true);
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limit)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, limit, refuse] {
        if (refused(*reply))
            return;
        // One byte past the limit proves the excess: with a limit of 100 and 90 held, at most 11
        // are read.
        body->append(reply->read(limit + 1 - body->size()));
        if (body->size() > limit)
            refuse();
    });
    return body;
}

bool BoundedRead::finish(QNetworkReply &reply, QByteArray &body, qint64 limit)
{
    if (refused(reply))
        return false;
    // A reply aborted for its deadline is closed: nothing is left to read.
    if (reply.isOpen())
        body.append(reply.read(limit + 1 - body.size()));
    return body.size() <= limit;
}

bool BoundedRead::refused(const QNetworkReply &reply)
{
    return reply.property(oversizedProperty).toBool();
}
