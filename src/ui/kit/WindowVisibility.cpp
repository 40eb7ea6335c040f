/*
 * Event filters on the view, its window and that window's native handle lead to report(), which
 * queues changed(). follow() moves the filters when the view lands in another window;
 * watchHandle() moves only the handle's, since a QWindow can appear later than its widget.
 */
#include "ui/kit/WindowVisibility.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

WindowVisibility::WindowVisibility(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    m_view->installEventFilter(this);
    follow();
}

bool WindowVisibility::isVisible() const
{
    if (!m_window || !m_window->isVisible() || m_window->isMinimized())
        return false;
    // Null until the native window is created; that counts as not seen.
    const QWindow *handle = m_window->windowHandle();
    return handle && handle->isExposed();
}

void WindowVisibility::follow()
{
    QWidget *window = m_view->window();
    // A view without a parent is a window of its own; it counts as in a window once shown.
    if (window == m_view && !m_view->isVisible())
        window = nullptr;
    // In the same window the handle may still have been created since the last look.
    if (window == m_window) {
        watchHandle();
        return;
    }
    // When the view is its own window, the filter on it is the constructor's and must stay, or
    // later events would be missed.
    if (m_window && m_window != m_view)
        m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = nullptr;
    m_window = window;
    if (m_window && m_window != m_view)
        m_window->installEventFilter(this);
    watchHandle();
    report(true);
}

void WindowVisibility::watchHandle()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (m_handle)
        m_handle->installEventFilter(this);
}

bool WindowVisibility::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
        // Done first, so that the next test compares with the window just adopted.
        if (watched == m_view)
            follow();
        if (watched == m_window) {
            watchHandle();
            report(false);
        }
        break;
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        report(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowVisibility::report(bool always)
{
    const bool visible = isVisible();
    // follow() passes true: going from one visible window to another is reported although the
    // value stays the same.
    if (!always && m_reported && visible == m_last)
        return;
    m_reported = true;
    m_last = visible;
    // Delivered later, so that a listener may change what windows show; dropped if this goes away.
    QMetaObject::invokeMethod(
        this, [this, visible] { Q_EMIT changed(visible); }, Qt::QueuedConnection);
}
