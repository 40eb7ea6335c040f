/*
 * Turns raw levels into rate-limited whole-decibel meter values, and separately keeps recent raw
 * levels to tell whether sound was heard.
 */
#include "system/LevelReadings.h"

#include <algorithm>
#include <cmath>

float LevelReadings::shown(float raw)
{
    if (std::isnan(raw))
        return floorDb;
    return std::max(floorDb, std::round(raw));
}

std::optional<float> LevelReadings::record(float raw, float displayed, double now)
{
    std::optional<float> publish;
    const float value = shown(raw);
    if (value != displayed && (!m_lastShown || now - *m_lastShown >= publishInterval)) {
        publish = value;
        m_lastShown = now;
    }
    // Stored whether or not the meter moves; a NaN kept here never counts as sound, since its
    // comparison in heardSound is false.
    m_history.push_back(raw);
    while (m_history.size() > size_t(kept))
        m_history.pop_front();
    return publish;
}

bool LevelReadings::heardSound() const
{
    return std::any_of(m_history.begin(), m_history.end(), [](float raw) { return raw > heardAboveDb; });
}

void LevelReadings::clearHistory()
{
    m_history.clear();
}
