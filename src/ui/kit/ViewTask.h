#pragma once

#include "base/Outcome.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <utility>

// Core work a view starts without a busy state of its own, such as a read when a pane shows. The
// view's part, `then(const Outcome<T> &)`, runs when the work ends, only while the view is still
// there and only for an outcome that is not stale; the work itself runs to its end either way.
namespace ViewTask {
template <typename Work, typename Then>
QCoro::Task<> start(QObject *view, Work work, Then then)
{
    const QPointer<QObject> shown(view);
    const auto outcome = co_await work();
    if (shown && !outcome.isStale())
        then(outcome);
}
}
