#pragma once

class QAbstractButton;

// What a screen reader learns of the console's own controls, where Qt's accessibility does not
// tell it: its windows are windows (not fillers), a button that is one choice of several reads as
// a radio button checked while chosen, a setting slider tells the value it shows (not a step
// number) and a level meter its level.
namespace ConsoleAccessibility {
// Installed once on the application.
void install();
// Marks the button as one choice of several, chosen or not; it repaints and tells the change.
void setChosen(QAbstractButton *button, bool chosen);
bool isChosen(const QAbstractButton *button);
}
