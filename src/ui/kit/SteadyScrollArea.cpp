#include "ui/kit/SteadyScrollArea.h"

#include "ui/kit/FocusRing.h"

#include <QEvent>

SteadyScrollArea::SteadyScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    // Covered by its content, it shows the focus only while it holds it for a control; a click
    // still gives it the keys that scroll.
    setFocusPolicy(Qt::ClickFocus);
    FocusRing::frame(this);
}

QWidget *SteadyScrollArea::heldFor() const
{
    return hasFocus() ? m_heldFor.data() : nullptr;
}

bool SteadyScrollArea::focusNextPrevChild(bool next)
{
    // Tab and Backtab come from a control that can keep the focus; Qt's own move away from one
    // that no longer can (disabled, or hidden) is the one kept here.
    QWidget *focused = window()->focusWidget();
    if (focused && focused != this && (!focused->isEnabled() || !focused->isVisible())) {
        if (m_heldFor)
            m_heldFor->removeEventFilter(this);
        m_heldFor = focused;
        focused->installEventFilter(this);
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QScrollArea::focusNextPrevChild(next);
}

bool SteadyScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The control can take the focus again (its work done): it gets it back, unless the
    // operator has moved on.
    if (watched == m_heldFor && (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show)) {
        QWidget *control = m_heldFor;
        if (hasFocus() && control->isEnabled() && control->isVisible()) {
            control->removeEventFilter(this);
            m_heldFor = nullptr;
            control->setFocus(Qt::OtherFocusReason);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
