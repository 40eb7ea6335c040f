#pragma once

#ifndef VORLUNE_ENGINE_CLIENT
#error "The engine's client belongs to core: views read PublishedEngine and start engine work through core."
#endif

#include <QHash>
#include <QObject>

#include <coroutine>

// Lets writes to the engine through one at a time, in the order they were made. Two posts in
// flight at once travel on separate connections and may arrive in either order; the engine keeps
// the one it gets last, which could be the operator's older choice.
class WriteQueue final : public QObject {
public:
    using QObject::QObject;

    class Turn {
    public:
        bool await_ready() const noexcept { return m_queue->m_turn == m_ticket; }
        void await_suspend(std::coroutine_handle<> waiting) { m_queue->m_waiting.insert(m_ticket, waiting); }
        void await_resume() const noexcept { }

    private:
        friend class WriteQueue;
        Turn(WriteQueue *queue, quint64 ticket)
            : m_queue(queue)
            , m_ticket(ticket)
        {
        }
        WriteQueue *m_queue;
        quint64 m_ticket;
    };

    // co_await enter(): resumes once every write that entered before this one has left.
    Turn enter() { return Turn(this, m_entered++); }
    // Ends the write whose turn it is; every write that entered leaves once.
    void leave();

private:
    quint64 m_entered = 0;
    quint64 m_turn = 0;
    QHash<quint64, std::coroutine_handle<>> m_waiting;
};
