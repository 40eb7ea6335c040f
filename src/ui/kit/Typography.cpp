/*
 * Maps each text style to a pixel size and weight and builds widget fonts from them.
 */
#include "ui/kit/Typography.h"

#include <QApplication>
#include <QWidget>

int Typography::pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::LargeTitle:
        return 26;
    case TextStyle::Title:
        return 22;
    case TextStyle::Title3:
        return 15;
    case TextStyle::Headline:
        return 13;
    case TextStyle::Body:
        return 13;
    case TextStyle::Callout:
        return 12;
    case TextStyle::Subheadline:
        return 11;
    case TextStyle::Caption:
        return 10;
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // about a style that has no size.
    return 13;
}

QFont Typography::font(TextStyle style)
{
    return font(style, style == TextStyle::Headline ? QFont::Bold : QFont::Normal);
}

QFont Typography::font(TextStyle style, QFont::Weight weight)
{
    // A copy of the application font, so the family carries over and only size and weight are
    // replaced.
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize(style));
    f.setWeight(weight);
    return f;
}

void Typography::apply(QWidget *widget, TextStyle style)
{
    widget->setFont(font(style));
}

void Typography::apply(QWidget *widget, TextStyle style, QFont::Weight weight)
{
    widget->setFont(font(style, weight));
}
