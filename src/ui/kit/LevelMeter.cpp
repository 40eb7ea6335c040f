/*
 * Maps a level in dB to a fill from 0 to 1 and paints it as a capsule. setDb() stores the target
 * and either shows it at once or starts a timer whose nextFrame() moves m_shown from m_from
 * towards it; both ways go through showFill(), which decides whether a repaint is due. The colour
 * follows the target, not the gliding fill.
 */
#include "ui/kit/LevelMeter.h"

#include "ui/kit/ColorRole.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
const int barHeight = 8;
const int glideMs = 100;
// About 30 frames a second: a 0.1 s glide in four steps, where the animation framework would
// repaint at the screen's rate.
const int frameMs = 33;
}

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
    , m_frames(new QTimer(this))
{
    setAccessibleName(QStringLiteral("Input level"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setProperty("colorRole", ColorRoles::name(ColorRole::Green));
    m_frames->setTimerType(Qt::PreciseTimer);
    m_frames->setInterval(frameMs);
    connect(m_frames, &QTimer::timeout, this, &LevelMeter::nextFrame);
}

double LevelMeter::fraction(double db)
{
    // std::clamp would hand NaN on, and the fill could not be rounded to pixels.
    if (std::isnan(db))
        return 0;
    // -30 dB gives 0.5, -80 gives 0 and +3 gives 1.
    return std::clamp((db + 60) / 60, 0.0, 1.0);
}

void LevelMeter::setAnimated(bool on)
{
    m_animated = on;
}

void LevelMeter::setOpaque(bool on)
{
    m_opaque = on;
    // The attribute tells Qt not to clear the background first, so paintEvent() must then fill the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent, on);
}

void LevelMeter::setDb(double db)
{
    if (db == m_db)
        return;
    const bool wasRed = isRed();
    m_db = db;
    setProperty("colorRole", ColorRoles::name(isRed() ? ColorRole::Red : ColorRole::Green));
    // showFill() repaints only when the fill's edge moves, so a change of colour needs its own
    // repaint.
    if (isRed() != wasRed)
        update();
    if (m_animated && isVisible()) {
        // Starting from the fill on screen lets a level that arrives in mid-glide change course
        // without a jump.
        m_from = m_shown;
        m_glide.start();
        // A running timer is left alone: restarting it at each level would keep putting off the
        // next frame when levels come faster than frames.
        if (!m_frames->isActive())
            m_frames->start();
    } else {
        m_frames->stop();
        showFill(fraction());
    }
}

void LevelMeter::nextFrame()
{
    // Linear in time, whenever the frame comes.
    const double progress = std::min(1.0, double(m_glide.elapsed()) / glideMs);
    if (progress >= 1) {
        m_frames->stop();
        showFill(fraction());
    } else {
        // From 0.2 to a target of 0.6, 50 ms into the glide shows 0.4.
        showFill(m_from + (fraction() - m_from) * progress);
    }
}

void LevelMeter::showFill(double fraction)
{
    // A step too small to change a pixel of the fill is not drawn.
    const bool visibleChange = std::lround(fraction * width()) != std::lround(m_shown * width());
    m_shown = fraction;
    if (visibleChange)
        update();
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
    if (m_opaque)
        painter.fillRect(rect(), palette().color(backgroundRole()));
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
    // A 3 px fill builds an 8 px capsule and shows its left 3 px, which keeps the rounded end in
    // shape.
    shape.addRoundedRect(QRectF(track.left(), track.top(), std::max(fill, qreal(barHeight)), barHeight), radius, radius);
    painter.setClipRect(QRectF(track.left(), track.top(), fill, barHeight));
    painter.setBrush(ColorRoles::color(isRed() ? ColorRole::Red : ColorRole::Green));
    painter.drawPath(shape);
}
