#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

// One factor applied to every long wait of the console (back-offs, poll
// cadences, time-outs). The product always runs at 1; tests shrink it so that
// schedules measured in tens of seconds can be observed in a fraction of that.
namespace TimeScale {
// The least a limit on another process may become, however the time is scaled.
inline constexpr std::chrono::milliseconds peerFloor = std::chrono::seconds(20);

double factor();
void setFactor(double factor);
std::chrono::milliseconds scaled(std::chrono::milliseconds wait);
int scaledMs(int milliseconds);
// A limit on how long another process (the engine, the hub, a child that is asked to end) may
// take: scaled like any wait, but never below peerFloor, nor below the limit itself where that is
// shorter. A busy computer slows the other process and not the scale: a limit shrunk further would
// turn a slow answer into a failure.
std::chrono::milliseconds peerLimit(std::chrono::milliseconds limit);
// Sleeps for the scaled wait, never less: Qt's default coarse timers may fire
// up to 5% early, which a schedule of polls must not do.
QCoro::Task<> sleep(std::chrono::milliseconds wait);
}
