#pragma once

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

#include <QString>

class QLabel;
class QWidget;

// A line of a view's own words or the engine's: plain text that wraps, in a text style and colour
// role, named for tests and style sheets.
QLabel *textLine(QWidget *parent, const QString &name, TextStyle style, ColorRole role);
