#include "ui/main/MeetingData.h"

bool MeetingData::meetingRunning() const
{
    const std::optional<EngineStatus> &current = status();
    return current && current->pipeline.running;
}
