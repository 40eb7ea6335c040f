/*
 * Keeps one process-wide factor and multiplies waits by it, rounding to whole milliseconds.
 */
#include "base/TimeScale.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
double currentFactor = 1.0;
}

double TimeScale::factor()
{
    return currentFactor;
}

void TimeScale::setFactor(double factor)
{
    // A zero, negative or NaN factor becomes 1.
    currentFactor = factor > 0 ? factor : 1.0;
}

std::chrono::milliseconds TimeScale::scaled(std::chrono::milliseconds wait)
{
    return std::chrono::milliseconds(scaledMs(int(wait.count())));
}

int TimeScale::scaledMs(int milliseconds)
{
    return int(std::llround(milliseconds * currentFactor));
}

std::chrono::milliseconds TimeScale::peerLimit(std::chrono::milliseconds limit)
{
    // At a factor of 0.1 a 60 s limit scales to 6 s and is raised to 20 s, while a 5 s limit stays
    // 5 s.
    return std::max(scaled(limit), std::min(limit, peerFloor));
}

QCoro::Task<> TimeScale::sleep(std::chrono::milliseconds wait)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(scaled(wait));
    co_await timer;
}
