#pragma once

#include <QFont>

class QWidget;

// The text styles of the views, sized in logical pixels so that they look the same on every screen.
enum class TextStyle { LargeTitle, Title, Title3, Headline, Body, Callout, Subheadline, Caption };

namespace Typography {
int pixelSize(TextStyle style);
// The application font at the style's size; headline is bold unless another weight is asked for.
QFont font(TextStyle style);
QFont font(TextStyle style, QFont::Weight weight);
// Sets the widget's font to the style.
void apply(QWidget *widget, TextStyle style);
void apply(QWidget *widget, TextStyle style, QFont::Weight weight);
}
