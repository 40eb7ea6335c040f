#pragma once

#include "ModelTesting.h"
#include "StandinHub.h"

#include "KeychainTesting.h"

#include <cstdio>

// This computer joined to the stand-in hub as a set-up congregation: the hub answers as the
// service and the Keychain holds the device token it knows. False, said on stderr, where the
// session has no Secret Service.
inline bool linkToHub(StandinHub &hub)
{
    hub.useAsHub();
    if (!KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken())) {
        std::fprintf(stderr, "the Secret Service is not available\n");
        return false;
    }
    ModelTesting::setUpProfile();
    return true;
}
