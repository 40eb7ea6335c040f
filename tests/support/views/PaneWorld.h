#pragma once

// Where the tests of the settings panes and the first-run pages run: the stand-in hub, started once
// per test program, and a fresh world for every test.

#include "ModelRig.h"
#include "ModelTesting.h"
#include "StandinHub.h"
#include "base/TimeScale.h"
#include "ui/kit/ConsoleStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QtTest>

namespace PaneWorld {
// The Fusion style under the console's own look, so that sizes and pictures do not follow the desktop, the time scale sped up
// by `factor`, and the stand-in hub running. False when the hub does not start.
inline bool start(StandinHub &hub, double factor)
{
    QApplication::setStyle(new ConsoleStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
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
#define START_PANE_WORLD(hub, factor) \
    do { \
        if (!ModelRig::busAvailable()) \
            QSKIP("needs a D-Bus session bus: run the tests inside dbus-run-session"); \
        QVERIFY(PaneWorld::start(hub, factor)); \
    } while (false)
