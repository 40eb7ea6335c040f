#pragma once

class QWidget;

// Keeps a picker or slider inside a scrolling pane from changing under a passing wheel. The
// control takes focus only by click or Tab; while it does not have focus, a wheel turn over it
// scrolls the pane around it (or does nothing when there is none) instead of changing its value.
namespace WheelGuard {
void apply(QWidget *control);
}
