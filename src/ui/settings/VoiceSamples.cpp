/*
 * Builds the shipped samples from AppPaths::resources() and MediaSamplePlayer::maker().
 */
#include "ui/settings/VoiceSamples.h"

#include "base/AppPaths.h"
#include "system/MediaSamplePlayer.h"

VoiceSamples VoiceSamples::shipped()
{
    return {AppPaths::resources(), MediaSamplePlayer::maker()};
}
