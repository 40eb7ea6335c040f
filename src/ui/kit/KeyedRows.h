#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

// The rows of a list reconciled in place by key: a row is made the first time its key is listed,
// kept while it stays listed (so a drag, a focus, a spinner or a click in progress survives a
// refresh), and deleted once it is no longer listed. Rows are deleted later, never inside the
// handler of one of their own signals.
template <typename Key, typename Row>
class KeyedRows {
public:
    using Make = std::function<Row *(const Key &)>;

    explicit KeyedRows(Make make)
        : m_make(std::move(make))
    {
    }

    // The rows of these keys, in their order (a key listed twice shows once).
    QList<Row *> reconcile(const QList<Key> &keys)
    {
        QList<Row *> shown;
        QHash<Key, Row *> kept;
        for (const Key &key : keys) {
            if (kept.contains(key))
                continue;
            Row *row = m_rows.take(key);
            if (!row)
                row = m_make(key);
            kept.insert(key, row);
            shown.append(row);
        }
        for (Row *gone : std::as_const(m_rows))
            gone->deleteLater();
        m_rows = kept;
        return shown;
    }

    Row *find(const Key &key) const { return m_rows.value(key); }

private:
    Make m_make;
    QHash<Key, Row *> m_rows;
};
