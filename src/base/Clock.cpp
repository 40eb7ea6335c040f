#include "base/Clock.h"

namespace {
std::chrono::milliseconds wallShift{0};
std::chrono::milliseconds steadyShift{0};
}

QDateTime Clock::wall()
{
    return QDateTime::currentDateTimeUtc().addMSecs((wallShift + steadyShift).count());
}

Clock::Steady::time_point Clock::steady()
{
    return Steady::now() + steadyShift;
}

void Clock::shiftWall(std::chrono::milliseconds by)
{
    wallShift += by;
}

void Clock::pass(std::chrono::milliseconds by)
{
    steadyShift += by;
}

void Clock::reset()
{
    wallShift = {};
    steadyShift = {};
}
