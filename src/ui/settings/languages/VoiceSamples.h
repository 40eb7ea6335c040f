#pragma once

#include "system/SamplePlayer.h"

#include <QString>

// Where the language pages find voice samples and how they play them.
struct VoiceSamples {
    QString folder;
    SamplePlayerMaker makePlayer;

    // The samples in the application's resources, played through the system's sound output.
    static VoiceSamples shipped();
};
