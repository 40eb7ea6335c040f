#pragma once

#include <QNetworkReply>

#include <chrono>

// Bounds a whole HTTP exchange. A transfer time-out only fires after that long without data, so
// an answer that trickles in, or a server that takes the request and never answers, would hold a
// request far longer; the deadline aborts the reply once the given time has passed since it started.
namespace ReplyDeadline {
// Aborts `reply` if it has not finished `deadline` from now (taken as it is: the caller scales it).
void set(QNetworkReply *reply, std::chrono::milliseconds deadline);
}
