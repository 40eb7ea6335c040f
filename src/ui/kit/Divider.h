#pragma once

#include <QColor>
#include <QPalette>

class QFrame;
class QWidget;

// The thin separating lines of the transcript pane: the text colour faintly over the background,
// mixed into one opaque colour, which is far cheaper to draw than a translucent line.
namespace Divider {
QColor color(const QPalette &palette, QPalette::ColorRole background = QPalette::Window);
// A horizontal line one pixel high.
QFrame *line(QWidget *parent);
}
