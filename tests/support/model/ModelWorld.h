#pragma once

// Where the tests of the application model run: the stand-in hub, started once per test program,
// and a fresh world for every test.

#include "ModelRig.h"
#include "StandinHub.h"
#include "base/TimeScale.h"

#include <QtTest>

namespace ModelWorld {
// The time scale sped up by `factor` and the stand-in hub running. False when the hub does not start.
inline bool start(StandinHub &hub, double factor)
{
    TimeScale::setFactor(factor);
    return hub.start();
}

// What earlier tests stored forgotten, and the stand-in hub as this computer's hub with no answers
// set and no requests recorded.
inline void fresh(StandinHub &hub)
{
    ModelTesting::resetWorld();
    hub.useAsHub();
    hub.clearAnswers();
    hub.clearRequests();
}
}

// For initTestCase: skips the program without a D-Bus session bus, fails it when the hub does not start.
#define START_MODEL_WORLD(hub, factor) \
    do { \
        if (!ModelRig::busAvailable()) \
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session"); \
        QVERIFY(ModelWorld::start(hub, factor)); \
    } while (false)
