#pragma once

class QAbstractButton;
class QWidget;

// A window's default action: Return presses the button while it is shown and enabled, unless the
// focus is on another button (Return presses that one) or in a field that takes Return itself (a
// text field, a list). Within `scope` the button is the default; a window with several scopes
// gives Return to the one around the focus, or else to the innermost one shown. Dialogs keep Qt's
// own default button instead.
namespace DefaultButton {
void set(QWidget *scope, QAbstractButton *button);
// The button Return presses with the focus on `focus` (which takes no Return of its own).
QAbstractButton *forFocus(const QWidget *focus);
}
