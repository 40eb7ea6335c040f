/*
 * Mixes an opaque line colour from a palette and makes a one-pixel frame filled with it.
 */
#include "ui/kit/Divider.h"

#include <QFrame>

QColor Divider::color(const QPalette &palette, QPalette::ColorRole background)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor under = palette.color(background);
    // Black text on white gives 0.86 in each channel, about 219 of 255.
    const auto mix = [](float a, float b) { return a * 0.86f + b * 0.14f; };
    return QColor::fromRgbF(mix(under.redF(), text.redF()), mix(under.greenF(), text.greenF()),
                            mix(under.blueF(), text.blueF()));
}

QFrame *Divider::line(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    // The automatic fill paints with the Window entry. The parent is read here, so it must not be
    // null.
    colours.setColor(QPalette::Window, color(parent->palette()));
    line->setPalette(colours);
    return line;
}
