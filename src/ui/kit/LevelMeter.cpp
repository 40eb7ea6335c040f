#include "ui/kit/LevelMeter.h"

#include "ui/kit/ColorRole.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
const int barHeight = 8;
}

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
    , m_glide(new QVariantAnimation(this))
{
    setAccessibleName(QStringLiteral("Input level"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setProperty("colorRole", ColorRoles::name(ColorRole::Green));
    m_glide->setDuration(100);
    m_glide->setEasingCurve(QEasingCurve::Linear);
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

double LevelMeter::fraction(double db)
{
    if (std::isnan(db))
        return 0;
    return std::clamp((db + 60) / 60, 0.0, 1.0);
}

void LevelMeter::setAnimated(bool on)
{
    m_animated = on;
}

void LevelMeter::setDb(double db)
{
    if (db == m_db)
        return;
    m_db = db;
    setProperty("colorRole", ColorRoles::name(isRed() ? ColorRole::Red : ColorRole::Green));
    const double target = fraction();
    m_glide->stop();
    if (m_animated && isVisible()) {
        m_glide->setStartValue(m_shown);
        m_glide->setEndValue(target);
        m_glide->start();
    } else {
        m_shown = target;
        update();
    }
}

QSize LevelMeter::sizeHint() const
{
    return QSize(140, barHeight);
}

QSize LevelMeter::minimumSizeHint() const
{
    return QSize(barHeight, barHeight);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    const qreal radius = barHeight / 2.0;

    QColor trackColor = palette().color(QPalette::WindowText);
    trackColor.setAlphaF(0.1f);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    const qreal fill = m_shown * track.width();
    if (fill <= 0)
        return;
    // A fill narrower than the capsule's ends is clipped from the full-height capsule.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(track.left(), track.top(), std::max(fill, qreal(barHeight)), barHeight), radius, radius);
    painter.setClipRect(QRectF(track.left(), track.top(), fill, barHeight));
    painter.setBrush(ColorRoles::color(isRed() ? ColorRole::Red : ColorRole::Green));
    painter.drawPath(shape);
}
