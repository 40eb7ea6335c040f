#pragma once

#include "base/Era.h"
#include "base/Outcome.h"
#include "ui/kit/DoneCallback.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <utility>

// One kind of work a view starts for one of its rows (a removal of one language among several):
// the ViewOperation of keyed work. Works of different keys run at the same time; a second start for
// a key whose work runs is refused. The view asks busy(key) when it draws a row, so rows made and
// dropped as a list changes need no bookkeeping.
//
// When a work ends, and only while the view is still there, busyChanged() and (unless the outcome is
// stale) finished() tell the view, and `done` gets the value of a done outcome.
class KeyedOperation final : public QObject {
    Q_OBJECT
public:
    explicit KeyedOperation(QObject *view);

    bool busy(const QString &key) const { return m_running.contains(key); }
    // Starts `work` (a callable returning QCoro::Task<Outcome<T>>) for the key unless one runs for
    // it; false when it was refused for that.
    template <typename Work, typename Done = std::nullptr_t>
    bool start(const QString &key, Work work, Done done = nullptr);

Q_SIGNALS:
    void busyChanged(const QString &key, bool busy);
    void finished(const QString &key, const Outcome<> &outcome);

private:
    template <typename Work, typename Done>
    QCoro::Task<> run(QString key, Work work, Done done);

    QSet<QString> m_running;
    Era m_alive;
};

template <typename Work, typename Done>
bool KeyedOperation::start(const QString &key, Work work, Done done)
{
    if (busy(key))
        return false;
    run(key, std::move(work), std::move(done));
    return true;
}

template <typename Work, typename Done>
QCoro::Task<> KeyedOperation::run(QString key, Work work, Done done)
{
    m_running.insert(key);
    Q_EMIT busyChanged(key, true);
    const Era::Mark alive = m_alive.mark();
    const auto outcome = co_await work();
    if (!alive.current())
        co_return;
    m_running.remove(key);
    Q_EMIT busyChanged(key, false);
    if (!alive.current() || outcome.isStale())
        co_return;
    Q_EMIT finished(key, outcome.withoutValue());
    if (!outcome.isDone() || !alive.current())
        co_return;
    handDone(done, outcome);
}
