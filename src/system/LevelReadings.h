#pragma once

#include <deque>
#include <optional>

// The preview's view of the raw levels: the meter shows whole decibels no
// lower than −80 and moves at most every 0.08 s; sound counts as heard while
// one of the last 100 raw levels is above −50 dBFS.
class LevelReadings {
public:
    static constexpr float floorDb = -80.0f;
    static constexpr float heardAboveDb = -50.0f;
    static constexpr int kept = 100;
    static constexpr double publishInterval = 0.08;

    // The value a raw level shows as: rounded half away from zero, raised to
    // the floor (also for a level that is not a number).
    static float shown(float raw);

    // Records a raw level measured at `now` (seconds on a monotonic clock)
    // while the meter shows `displayed`. Returns the value to show when it
    // differs and the last one shown is old enough; a change inside the
    // interval is dropped, not deferred.
    std::optional<float> record(float raw, float displayed, double now);

    bool heardSound() const;
    // Forgets the raw levels; the time of the last shown value stays.
    void clearHistory();

private:
    std::deque<float> m_history;
    std::optional<double> m_lastShown;
};
