/*
 * Draws an arc that turns on top of a full ring. A looping animation stores the current angle and
 * asks for a repaint at each step, and paintEvent() draws from that angle alone. The animation
 * runs from the show event to the hide event, so a hidden spinner causes no repaints.
 */
#include "ui/kit/ActivitySpinner.h"

#include "ui/kit/ColorRole.h"

#include <QPainter>
#include <QVariantAnimation>

ActivitySpinner::ActivitySpinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    // Loops until stopped; 360 degrees looks the same as 0, so the restart does not show.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toInt();
        update();
    });
}

QSize ActivitySpinner::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

bool ActivitySpinner::isSpinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diameter of 14 gives a pen of 2, while 7 is held at 1.5. Half the pen is then taken off
    // each side, because the stroke is centred on the outline and would be cut off at the widget's
    // edge.
    const qreal pen = qMax(1.5, m_diameter / 7.0);
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setPen(QPen(ColorRoles::color(ColorRole::Tertiary), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(ColorRoles::color(ColorRole::Secondary), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise: turn clockwise.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}
