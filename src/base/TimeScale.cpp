#include "base/TimeScale.h"

#include <cmath>

namespace {
double currentFactor = 1.0;
}

double TimeScale::factor() { return currentFactor; }

void TimeScale::setFactor(double factor) { currentFactor = factor > 0 ? factor : 1.0; }

std::chrono::milliseconds TimeScale::scaled(std::chrono::milliseconds wait)
{
    return std::chrono::milliseconds(scaledMs(int(wait.count())));
}

int TimeScale::scaledMs(int milliseconds)
{
    return int(std::llround(milliseconds * currentFactor));
}
