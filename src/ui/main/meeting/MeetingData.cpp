/*
 * Leaves it to EngineStatus to judge whether the held status means running.
 */
#include "ui/main/meeting/MeetingData.h"

bool MeetingData::meetingRunning() const
{
    return EngineStatus::meetingRunning(status());
}
