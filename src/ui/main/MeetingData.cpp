/*
 * Works out whether a meeting runs from the current status() at each call.
 */
#include "ui/main/MeetingData.h"

bool MeetingData::meetingRunning() const
{
    return EngineStatus::meetingRunning(status());
}
