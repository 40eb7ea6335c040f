#include "engine/client/WriteQueue.h"

#include <QMetaObject>

void WriteQueue::leave()
{
    ++m_turn;
    const std::coroutine_handle<> next = m_waiting.take(m_turn);
    // Resumed from the event loop, not from inside the write that is ending; a queue destroyed
    // meanwhile (the engine is gone) resumes nothing.
    if (next)
        QMetaObject::invokeMethod(
            this, [next] { next.resume(); }, Qt::QueuedConnection);
}
