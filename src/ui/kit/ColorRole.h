#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Colours are named by what they mean: red for what blocks or failed, orange for warnings and
// work in progress, green for what is ready or connected, secondary for neutral information.
enum class ColorRole { Primary, Secondary, Tertiary, Red, Orange, Green, Accent, White };

namespace ColorRoles {
QColor color(ColorRole role);
// "primary", "secondary", "red", ... : the value of the "colorRole" property tests read.
QString name(ColorRole role);
// Draws the widget's text in the role's colour while it is enabled (disabled, it reads as disabled)
// and records the role in its "colorRole" property.
void apply(QWidget *widget, ColorRole role);
}
