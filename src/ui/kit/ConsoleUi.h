#pragma once

class QStyle;

// Everything the console's windows share beyond their widgets, installed once on the application
// before any window is made: the console's style (over `base`, or the desktop's), the keyboard's
// rules (KeyboardRules) and what a screen reader is told (ConsoleAccessibility).
namespace ConsoleUi {
void install(QStyle *base = nullptr);
}
