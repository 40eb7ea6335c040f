#pragma once

#include "base/Clock.h"

#include <QString>

// The countdown under a pairing code, told on the monotonic clock.
namespace PairingCountdown {
// Whole seconds from `now` to `expires`, cut toward zero (899.7 s gives 899, -0.4 s gives 0).
qint64 secondsLeft(Clock::Steady::time_point expires, Clock::Steady::time_point now);
// A code with less than a second left no longer works.
bool expired(qint64 secondsLeft);
// "On the new Mac: … Works once, for 14:59 more."
QString sentence(qint64 secondsLeft);
// The sentence, or "That code has expired." once it has.
QString text(Clock::Steady::time_point expires, Clock::Steady::time_point now);
}
