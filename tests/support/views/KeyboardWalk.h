#pragma once

#include <QStringList>
#include <Qt>

class QWidget;

// The keyboard alone through a window, as its operator would go: from the window itself (no
// control focused, as a window opens), Tab round the whole chain and Shift+Tab back. Every stop must show that it has the focus
// (drawn otherwise than without it), lie within what the window shows, follow the screen's
// reading order (no later stop above an earlier one in the same column, nor to its left in the
// same row), and every shown control must be reached. Return on each focused button must press
// that button and no other; the press is held from the view (its signals blocked until the
// button is let go), so the walk leaves the window as it found it.
namespace KeyboardWalk {
// The problems found, one line each; none when the window passes. The window must be shown.
QStringList problems(QWidget *window);
// Presses the key where the keyboard sends it: to the window's focused widget, or the window.
void type(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// "Class 'objectName' (accessible name)": how a problem names a widget.
QString describe(const QWidget *widget);
}
