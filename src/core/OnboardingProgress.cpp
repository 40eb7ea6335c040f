/*
 * Removes three stored preferences and, separately from them, the own-key code in the keychain.
 */
#include "core/OnboardingProgress.h"

#include "hub/client/Keychain.h"

#include "base/Preferences.h"

void OnboardingProgress::clear()
{
    Preferences::onboardingStep.remove();
    Preferences::onboardingJoined.remove();
    Preferences::onboardingOwnKey.remove();
    Keychain::remove(Keychain::Item::ownKeyCode);
}
