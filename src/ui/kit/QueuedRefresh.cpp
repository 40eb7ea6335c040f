#include "ui/kit/QueuedRefresh.h"

QueuedRefresh::QueuedRefresh(std::function<void()> refresh, QObject *owner)
    : QObject(owner)
    , m_refresh(std::move(refresh))
{
}

void QueuedRefresh::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            m_refresh();
        },
        Qt::QueuedConnection);
}
