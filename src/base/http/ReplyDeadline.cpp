#include "base/http/ReplyDeadline.h"

#include <QTimer>

#include <algorithm>

void ReplyDeadline::set(QNetworkReply *reply, std::chrono::milliseconds deadline)
{
    // Owned by the reply, so it never fires for a reply that is gone.
    auto *timer = new QTimer(reply);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(std::max(deadline, std::chrono::milliseconds(1)));
}
