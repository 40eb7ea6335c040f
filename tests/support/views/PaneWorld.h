#pragma once

// Where the tests of the settings panes, the first-run pages and the main window's views run: the
// model's world (the stand-in hub started once per test program, a fresh world for every test)
// drawn in the console's own look over the Fusion style, so that sizes and pictures do not follow
// the desktop, with the console's keyboard rules and accessibility.

#include "ModelTesting.h"
#include "ModelWorld.h"
#include "ui/kit/ConsoleUi.h"

#include <QApplication>
#include <QStyleFactory>

namespace PaneWorld {
using ModelWorld::fresh;
}

// For initTestCase: the console's look, keys and accessibility, and the time scale sped up by `factor`; skips the program
// without a D-Bus session bus, fails it when the hub does not start.
#define START_PANE_WORLD(hub, factor) \
    do { \
        ConsoleUi::install(QStyleFactory::create(QStringLiteral("Fusion"))); \
        START_MODEL_WORLD(hub, factor); \
    } while (false)
