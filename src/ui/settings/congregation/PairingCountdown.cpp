/*
 * Turns the time a pairing code has left into whole seconds and a sentence for the user, keeping
 * no state: the caller passes in both times.
 */
#include "ui/settings/congregation/PairingCountdown.h"

#include <cstdio>

qint64 PairingCountdown::secondsLeft(Clock::Steady::time_point expires, Clock::Steady::time_point now)
{
    // A duration cast cuts toward zero.
    return std::chrono::duration_cast<std::chrono::seconds>(expires - now).count();
}

bool PairingCountdown::expired(qint64 secondsLeft)
{
    return secondsLeft < 1;
}

QString PairingCountdown::sentence(qint64 secondsLeft)
{
    char time[48];
    // 899 gives 14:59 and 65 gives 1:05, the seconds padded to two digits. Meant for values that
    // expired() has ruled out as over, so never negative.
    std::snprintf(time, sizeof time, "%lld:%02d", static_cast<long long>(secondsLeft / 60), static_cast<int>(secondsLeft % 60));
    return QStringLiteral("On the new Mac: Use a code from another Mac. Works once, for %1 more.").arg(QLatin1String(time));
}

QString PairingCountdown::text(Clock::Steady::time_point expires, Clock::Steady::time_point now)
{
    const qint64 left = secondsLeft(expires, now);
    return expired(left) ? QStringLiteral("That code has expired.") : sentence(left);
}
