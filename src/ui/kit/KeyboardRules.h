#pragma once

// What the keyboard does in every window of the console, installed once on the application:
// - Tab and Shift+Tab walk the window's controls in reading order (ReadingOrder), Tab never types
//   into a text editor, and a control reached inside a scroll area is scrolled into view;
// - Return presses the focused button, else the default button around the focus (DefaultButton)
//   unless the focused field takes Return itself; dialogs keep Qt's rules (their default button,
//   which a confirmation makes Cancel);
// - a window opens with no control focused, so that no key acts on a control the operator has
//   not reached, and Tab starts at its first control.
namespace KeyboardRules {
void install();
}
