#pragma once

#include <QRectF>

class QAbstractScrollArea;
class QPainter;
class QPalette;
class QWidget;

// The focus ring of a control that paints itself (a card, a tile): drawn while the control has the
// focus and the operator is using the keyboard, as the style draws it on its own controls.
namespace FocusRing {
bool shown(const QWidget *control);
// Draws the ring along `box` (in the control's coordinates) with rounded corners, when shown.
void paint(QPainter &painter, const QWidget *control, const QRectF &box, qreal radius);
// Rings the area's view while the area itself has the focus (a list, a pane holding the focus),
// where Qt draws nothing for an area without a frame.
void frame(QAbstractScrollArea *area);
// Draws the ring along `box` whatever the focus (for the style, which knows it from its option).
void draw(QPainter &painter, const QRectF &box, qreal radius, const QPalette &palette);
}
