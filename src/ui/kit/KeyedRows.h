#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <limits>

// The rows of a list reconciled in place by key: a row is made the first time its key is listed,
// kept while it stays listed (so a drag, a focus, a spinner or a click in progress survives a
// refresh), and deleted once it is no longer listed. Rows are deleted later, never inside the
// handler of one of their own signals.
//
// A long list can be built over several turns of the event loop, so that the window answers
// between them: each reconcile then makes at most a given number of new rows, and the view
// reconciles again (with the list as it is then) until complete() holds.
template <typename Key, typename Row>
class KeyedRows {
public:
    using Make = std::function<Row *(const Key &)>;

    // How many new rows a view of heavy rows makes in one turn: a turn stays well within what an
    // operator notices as a stall, also on a busy computer.
    static constexpr qsizetype rowsPerTurn = 20;

    explicit KeyedRows(Make make)
        : m_make(std::move(make))
    {
    }

    // The rows of these keys that exist after making at most `newRows` missing ones, in the keys'
    // order (a key listed twice shows once). Rows already made are always among them.
    QList<Row *> reconcile(const QList<Key> &keys, qsizetype newRows = std::numeric_limits<qsizetype>::max())
    {
        QList<Row *> shown;
        QHash<Key, Row *> kept;
        m_complete = true;
        for (const Key &key : keys) {
            if (kept.contains(key))
                continue;
            Row *row = m_rows.take(key);
            if (!row) {
                if (newRows == 0) {
                    m_complete = false;
                    continue;
                }
                row = m_make(key);
                --newRows;
            }
            kept.insert(key, row);
            shown.append(row);
        }
        for (Row *gone : std::as_const(m_rows))
            gone->deleteLater();
        m_rows = kept;
        return shown;
    }

    // Every key of the last reconcile has its row.
    bool complete() const { return m_complete; }

    Row *find(const Key &key) const { return m_rows.value(key); }

private:
    Make m_make;
    QHash<Key, Row *> m_rows;
    bool m_complete = true;
};
