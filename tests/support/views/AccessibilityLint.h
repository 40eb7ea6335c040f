#pragma once

#include <QStringList>

class QWidget;

// What a screen reader meets in a window, read through Qt's accessibility interfaces as the
// desktop's accessibility bridge reads them. The window must be a window to the reader (not a
// filler); every control Tab stops at, and every button, field, picker and slider shown, must
// have a role and a name (a button's unique among the window's buttons, so that a repeated
// "Remove" says which row it removes); no name or description may carry markup; a checkable control tells whether it is
// checked, a disabled one that it is disabled; a picker names the label that stands for it; a slider tells the value its row
// shows, and a meter its level.
namespace AccessibilityLint {
// The problems found, one line each; none when the window passes. The window must be shown.
QStringList problems(QWidget *window);
}
