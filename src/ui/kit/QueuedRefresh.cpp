/*
 * Turns many schedule() calls into one queued run(), which either calls the refresh or, for a
 * hidden view, holds it until the view's next Show event.
 */
#include "ui/kit/QueuedRefresh.h"

#include <QEvent>
#include <QWidget>

QueuedRefresh::QueuedRefresh(std::function<void()> refresh, QObject *owner)
    : QObject(owner)
    , m_refresh(std::move(refresh))
{
}

QueuedRefresh *QueuedRefresh::whileShown(std::function<void()> refresh, QWidget *view)
{
    auto *queued = new QueuedRefresh(std::move(refresh), view);
    queued->m_view = view;
    view->installEventFilter(queued);
    return queued;
}

void QueuedRefresh::schedule()
{
    // A held refresh needs no new post: the coming Show event covers this request too.
    if (m_pending || m_held)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &QueuedRefresh::run, Qt::QueuedConnection);
}

void QueuedRefresh::run()
{
    // Cleared before the refresh runs, so a schedule() made inside it posts another run.
    m_pending = false;
    if (m_view && !m_view->isVisible()) {
        m_held = true;
        return;
    }
    m_refresh();
}

bool QueuedRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_held) {
        m_held = false;
        m_refresh();
    }
    return QObject::eventFilter(watched, event);
}
