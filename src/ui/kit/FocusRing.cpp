/*
 * Draws a two-tone rounded ring with draw(), which paint() calls for self-painted controls when
 * shown() allows it. For scroll areas, frame() adds an overlay that watches the area's events,
 * moves itself over the viewport and calls the same draw().
 */
#include "ui/kit/FocusRing.h"

#include "ui/kit/ColorRole.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace {
const qreal ringWidth = 2;

// Drawn over an area's view, taking no clicks: the ring while the area has the focus.
class AreaRing final : public QWidget {
public:
    // Being a child of the area, the ring is deleted with it and shares the coordinates in which
    // the viewport's geometry is given.
    explicit AreaRing(QAbstractScrollArea *area)
        : QWidget(area)
        , m_area(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        area->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_area
            && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut || event->type() == QEvent::Resize
                || event->type() == QEvent::LayoutRequest))
            follow();
        // The ring only listens: the area must still get its events.
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FocusRing::draw(painter, rect(), 4, m_area->palette());
    }

private:
    void follow()
    {
        setGeometry(m_area->viewport()->geometry());
        setVisible(FocusRing::shown(m_area));
        // Siblings are painted in stacking order, so the ring has to lie above the viewport.
        raise();
    }

    QAbstractScrollArea *m_area;
};
}

bool FocusRing::shown(const QWidget *control)
{
    // Qt keeps the keyboard flag on the window, not on the control.
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter &painter, const QWidget *control, const QRectF &box, qreal radius)
{
    if (shown(control))
        draw(painter, box, radius, control->palette());
}

void FocusRing::draw(QPainter &painter, const QRectF &box, qreal radius, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ColorRoles::color(ColorRole::Accent), ringWidth));
    // A pen is centred on its path: moved in by 1, the 2 px stroke covers 0 to 2 and stays inside
    // the box.
    const qreal inset = ringWidth / 2;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    // A light line inside keeps the ring seen on a control filled with the accent colour.
    painter.setPen(QPen(palette.color(QPalette::Base), 1));
    // Centred at 2.5, the 1 px line covers 2 to 3, right against the ring. A corner radius of 4
    // becomes 1.5 here, and one below 2.5 becomes 0, never negative.
    const qreal inner = ringWidth + 0.5;
    const qreal innerRadius = std::max<qreal>(radius - inner, 0);
    painter.drawRoundedRect(box.adjusted(inner, inner, -inner, -inner), innerRadius, innerRadius);
    painter.restore();
}

void FocusRing::frame(QAbstractScrollArea *area)
{
    new AreaRing(area);
}
