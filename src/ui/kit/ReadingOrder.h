#pragma once

#include <QList>

class QWidget;

// The order in which a window reads: its widgets as they stand on screen, row by row from the top
// and left to right within a row, each widget's own content read whole before the next sibling.
// Tab walks a window's controls in this order, whatever order they were made in.
namespace ReadingOrder {
// The controls Tab stops at, in reading order: shown, enabled, taking the focus by Tab, and not
// handing it to another widget. Widgets in other windows (a sheet, a menu) are left out.
QList<QWidget *> stops(QWidget *window);
// The stop after (or before) `from` in its window, round past either end; `from` may be a widget
// that is not a stop (the window itself, a pane that holds the focus, a control just hidden, which
// stands where the nearest shown widget around it stands). None when there is no stop.
QWidget *next(QWidget *from, bool forward);
// Whether Tab can stop at the widget (its window's state aside).
bool isStop(const QWidget *widget);
}
