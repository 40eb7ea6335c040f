#pragma once

#include <QPixmap>
#include <QString>

class QFont;
class QLabel;

// Flags drawn once. Colour-emoji flags are compressed pictures inside the font, which the font
// engine decodes again each time a text holding one is laid out or drawn; a label repainted with
// every status would decode its flag every second.
namespace FlagImage {
// The flag (one or more emoji) drawn in this font, kept for the rest of the run.
QPixmap pixmap(const QString &flag, const QFont &font, qreal devicePixelRatio);
// Shows the flag in the label as its picture (nothing for an empty flag).
void show(QLabel *label, const QString &flag);
}
