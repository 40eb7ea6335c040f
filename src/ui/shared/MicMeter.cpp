/*
 * Shows a microphone's level: the current one at construction, then every change it reports.
 */
#include "ui/shared/MicMeter.h"

#include "system/MicLevel.h"

MicMeter::MicMeter(MicLevel *level, QWidget *parent)
    : LevelMeter(parent)
{
    setAnimated(false);
    setDb(level->db());
    connect(level, &MicLevel::dbChanged, this, [this](float db) { setDb(double(db)); });
}
