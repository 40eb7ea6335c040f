#pragma once

#include "ui/kit/ColorRole.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

// The views name their icons by system-symbol names ("checkmark.circle.fill", "gearshape", ...);
// this draws each one with its glyph from the Material Icons font.
namespace Symbol {
// The glyph's code point in the Material Icons font; none for a name this helper does not know.
std::optional<char32_t> glyph(const QString &name);
// The Material Icons font at a pixel size, without fallback to other fonts.
QFont font(int pixelSize);
// The symbol in the role's colour in a square of pixelSize logical pixels; null for an unknown name.
QPixmap pixmap(const QString &name, ColorRole role, int pixelSize, qreal devicePixelRatio = 1.0);
// The same in any colour.
QPixmap pixmap(const QString &name, const QColor &color, int pixelSize, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, ColorRole role, int pixelSize);
}
