/*
 * Pairs the application's resource folder with the media player's maker.
 */
#include "ui/settings/languages/VoiceSamples.h"

#include "base/AppPaths.h"
#include "system/MediaSamplePlayer.h"

VoiceSamples VoiceSamples::shipped()
{
    return {AppPaths::resources(), MediaSamplePlayer::maker()};
}
