#pragma once

#include <QByteArray>
#include <QNetworkReply>

#include <memory>

// Reads an HTTP answer as it arrives and refuses one larger than a limit before it is read whole:
// the reply is aborted as soon as its announced length or the bytes received pass the limit. The
// small read buffer makes the transfer wait for the reading, so a refused answer never fills memory.
namespace BoundedRead {
// Starts reading `reply`; the returned buffer fills as the answer arrives.
std::shared_ptr<QByteArray> start(QNetworkReply *reply, qint64 limit);
// Takes what is left once the reply has finished; true when the whole answer is within the limit.
bool finish(QNetworkReply &reply, QByteArray &body, qint64 limit);
// The reply was aborted because its answer passed the limit.
bool refused(const QNetworkReply &reply);
}
