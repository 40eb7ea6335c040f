#include "ui/kit/SteadyScrollArea.h"

SteadyScrollArea::SteadyScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
}

bool SteadyScrollArea::focusNextPrevChild(bool next)
{
    // Tab and Backtab come from a control that can keep the focus; Qt's own move away from one
    // that no longer can (disabled, or hidden) is the one kept here.
    const QWidget *focused = window()->focusWidget();
    if (focused && focused != this && (!focused->isEnabled() || !focused->isVisible())) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QScrollArea::focusNextPrevChild(next);
}
