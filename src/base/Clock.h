#pragma once

#include <QDateTime>

#include <chrono>

// The console's two clocks. The wall clock dates things (when a meeting began, when a computer was
// last seen); the monotonic clock measures how long something has lasted or has left, and a wall
// clock set back or forward (a correction, a laptop resumed) does not move it. Tests shift either.
namespace Clock {
using Steady = std::chrono::steady_clock;

// Now on the wall clock, in UTC.
QDateTime wall();
// Now on the monotonic clock.
Steady::time_point steady();

// Moves the wall clock by `by` from where it is, as an operator or a time service would.
void shiftWall(std::chrono::milliseconds by);
// Lets `by` pass on the monotonic clock at once; the wall clock moves with it.
void pass(std::chrono::milliseconds by);
// Both clocks back to the system's.
void reset();
}
