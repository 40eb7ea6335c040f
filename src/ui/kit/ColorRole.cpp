/*
 * Turns a role into a colour and a name, and puts both on a widget. Primary, secondary, tertiary
 * and accent come from the application's palette as it is at the call; the other roles have fixed
 * colours. apply writes the colour into the widget's palette and then the name into a property,
 * which the next apply reads to see whether there is anything to do.
 */
#include "ui/kit/ColorRole.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
}

QColor ColorRoles::color(ColorRole role)
{
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::WindowText);
    switch (role) {
    case ColorRole::Primary:
        return text;
    case ColorRole::Secondary:
        // Part opacity of the text colour, so it stays fainter than the text on light and dark
        // palettes alike.
        return withAlpha(text, 0.55);
    case ColorRole::Tertiary:
        return withAlpha(text, 0.3);
    case ColorRole::Red:
        return QColor(0xd7, 0x2f, 0x26);
    case ColorRole::Orange:
        return QColor(0xe0, 0x6c, 0x00);
    case ColorRole::Green:
        return QColor(0x1f, 0x9d, 0x45);
    case ColorRole::Accent:
        return palette.color(QPalette::Highlight);
    case ColorRole::White:
        return Qt::white;
    }
    // Reached only by a value outside the enum; with no default case, a compiler can warn about a
    // role the switch leaves out.
    return text;
}

QString ColorRoles::name(ColorRole role)
{
    switch (role) {
    case ColorRole::Primary:
        return QStringLiteral("primary");
    case ColorRole::Secondary:
        return QStringLiteral("secondary");
    case ColorRole::Tertiary:
        return QStringLiteral("tertiary");
    case ColorRole::Red:
        return QStringLiteral("red");
    case ColorRole::Orange:
        return QStringLiteral("orange");
    case ColorRole::Green:
        return QStringLiteral("green");
    case ColorRole::Accent:
        return QStringLiteral("accent");
    case ColorRole::White:
        return QStringLiteral("white");
    }
    return QString();
}

void ColorRoles::apply(QWidget *widget, ColorRole role)
{
    const QString roleName = name(role);
    // An unset property reads as an empty string, which no role's name equals, so the first call
    // goes through. Repeating a role spares the widget a palette change.
    if (widget->property("colorRole").toString() == roleName)
        return;
    QPalette palette = widget->palette();
    const QColor c = color(role);
    // A disabled widget keeps the style's disabled colours: a disabled button must look disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Widgets differ in the palette entry they draw text with: labels use WindowText, input
        // fields Text and buttons ButtonText.
        palette.setColor(group, QPalette::WindowText, c);
        palette.setColor(group, QPalette::Text, c);
        palette.setColor(group, QPalette::ButtonText, c);
    }
    widget->setPalette(palette);
    widget->setProperty("colorRole", roleName);
}
