#pragma once

#include <QtGlobal>

// The order of the requests for one record (the package list, the settings). Requests overlap
// (the poll, a refresh after a change), and their answers may come back in another order; an answer
// to a request older than the one whose answer was taken is stale and must not replace it.
class AnswerOrder {
public:
    // The number of a request about to be sent.
    quint64 ask() { return ++m_asked; }
    // True when the answer to request `number` is the newest taken so far, which it then becomes.
    bool take(quint64 number)
    {
        if (number < m_taken)
            return false;
        m_taken = number;
        return true;
    }

private:
    quint64 m_asked = 0;
    quint64 m_taken = 0;
};
