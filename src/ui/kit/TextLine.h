#pragma once

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

#include <QString>

class QLabel;
class QWidget;

// A line of a view's own words or the engine's: plain text that wraps, in a text style and colour
// role, named for tests and style sheets.
QLabel *textLine(QWidget *parent, const QString &name, TextStyle style, ColorRole role);

// The same on one line: a label that shows its text literally, for values and row titles.
QLabel *plainLabel(const char *name, TextStyle style, ColorRole role, QWidget *parent);
