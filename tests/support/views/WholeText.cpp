#include "WholeText.h"

#include <QFontMetricsF>
#include <QLabel>

QString cutText(const QLabel *label)
{
    if (label->isHidden() || label->text().isEmpty())
        return {};
    // As the label draws its text: a plain text, wrapped at words when it wraps.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // Measured without rounding: the glyphs need the font's ascent and descent, not a whole pixel more.
    const QRectF needed = QFontMetricsF(label->font()).boundingRect(QRectF(0, 0, room.width(), 1 << 20), flags, label->text());
    if (needed.width() > room.width())
        return QStringLiteral("\"%1\" needs %2 px of width and has %3")
            .arg(label->text())
            .arg(needed.width())
            .arg(room.width());
    if (needed.height() > room.height())
        return QStringLiteral("\"%1\" needs %2 px of height and has %3")
            .arg(label->text())
            .arg(needed.height())
            .arg(room.height());
    // Cut by what holds it: the label reaches past its parent.
    if (const QWidget *parent = label->parentWidget(); parent && !parent->rect().contains(label->geometry()))
        return QStringLiteral("\"%1\" reaches past its parent").arg(label->text());
    return {};
}
