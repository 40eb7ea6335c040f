#pragma once

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

#include <QString>

class QLabel;
class QWidget;

enum class LineWrap {
    Wrap, // a sentence that wraps to the width it is given
    OneLine, // a value or row title that stays on one line
};

// A line of a view's own words or the engine's: a label that shows its text literally, in a text
// style and colour role, named for tests and style sheets.
QLabel *textLine(QWidget *parent, const QString &name, TextStyle style, ColorRole role, LineWrap wrap = LineWrap::Wrap);
