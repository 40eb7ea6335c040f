#pragma once

#include "ui/kit/LevelMeter.h"

class MicLevel;

// The level meter of the application's own microphone preview; it follows the level object
// alone, so a new level repaints only the meter.
class MicMeter : public LevelMeter {
    Q_OBJECT
public:
    explicit MicMeter(MicLevel *level, QWidget *parent = nullptr);
};
