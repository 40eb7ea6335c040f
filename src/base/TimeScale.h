#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

// One factor applied to every long wait of the console (back-offs, poll
// cadences, time-outs). The product always runs at 1; tests shrink it so that
// schedules measured in tens of seconds can be observed in a fraction of that.
namespace TimeScale {
double factor();
void setFactor(double factor);
std::chrono::milliseconds scaled(std::chrono::milliseconds wait);
int scaledMs(int milliseconds);
// Sleeps for the scaled wait, never less: Qt's default coarse timers may fire
// up to 5% early, which a schedule of polls must not do.
QCoro::Task<> sleep(std::chrono::milliseconds wait);
}
