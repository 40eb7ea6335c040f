/*
 * Draws a flag into a transparent pixmap on first use and answers later requests from a hash, so
 * labels with the same flag, font and scale share one picture.
 */
#include "ui/kit/FlagImage.h"

#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPainter>

QPixmap FlagImage::pixmap(const QString &flag, const QFont &font, qreal devicePixelRatio)
{
    // A handful of flags in a few sizes: small enough to keep them all.
    static QHash<QString, QPixmap> drawn;
    // The scale is part of the key because the same font needs more pixels on a denser screen.
    const QString key = flag + QLatin1Char('\n') + font.key() + QLatin1Char('\n') + QString::number(devicePixelRatio);
    const auto found = drawn.constFind(key);
    if (found != drawn.cend())
        return *found;

    const QFontMetrics metrics(font);
    // At least one pixel wide, since a painter cannot start on an empty pixmap.
    const QSize size(std::max(1, metrics.horizontalAdvance(flag)), metrics.height());
    // A 20 by 16 flag at a scale of 1.5 gets 30 by 24 pixels.
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(QPoint(0, metrics.ascent()), flag);
    painter.end();
    drawn.insert(key, picture);
    return picture;
}

void FlagImage::show(QLabel *label, const QString &flag)
{
    if (flag.isEmpty()) {
        label->clear();
        return;
    }
    label->setPixmap(pixmap(flag, label->font(), label->devicePixelRatioF()));
}
