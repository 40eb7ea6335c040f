#pragma once

#include "base/Era.h"
#include "base/Outcome.h"
#include "ui/kit/DoneCallback.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QLabel;
class QWidget;

// One kind of work a view starts (a save, a send, a purchase): its busy flag, the controls that
// would start it again, and the label that shows how it failed. The work is a core operation; it
// runs to its end even when the view is gone. start() disables the controls before the work's first
// wait, so a double click starts it once.
//
// When the work ends, and only while the view is still there, its outcome is shown: a refusal or an
// unknown outcome in the error label, done clears the label and hands its value to the view, stale
// changes nothing at all. A view therefore never resumes after a wait by itself.
class ViewOperation final : public QObject {
    Q_OBJECT
public:
    explicit ViewOperation(QWidget *view);

    // Disabled while the work runs, enabled again when it ends (before busyChanged(false), so a
    // view with conditions of its own can apply them on that signal).
    void addControl(QWidget *control);
    // Shows the problem as plain text: grey for a notice, red otherwise; hidden while there is none.
    // Inside a scrolling pane, a new problem is scrolled into view. Several operations may share
    // one label: it shows the outcome of the last to end.
    void setErrorLabel(QLabel *label);

    bool busy() const { return m_busy; }
    // Starts `work` (a callable returning QCoro::Task<Outcome<T>>) unless the operation is already
    // running; false when it was refused for that. `done` is called with the value of a done outcome
    // (with nothing for Outcome<>), only while the view is still there.
    template <typename Work, typename Done = std::nullptr_t>
    bool start(Work work, Done done = nullptr);
    // The same, for a caller that awaits the work's end; a refused start ends at once.
    template <typename Work, typename Done = std::nullptr_t>
    QCoro::Task<> perform(Work work, Done done = nullptr);

    const std::optional<Problem> &error() const { return m_error; }
    void showError(const std::optional<Problem> &error);

Q_SIGNALS:
    void busyChanged(bool busy);
    // The work ended and the view is still there; not for a stale outcome.
    void finished(const Outcome<> &outcome);

private:
    template <typename Work, typename Done>
    QCoro::Task<> run(Work work, Done done);
    static QCoro::Task<> ended();
    void setBusy(bool busy);
    void end(const Outcome<> &outcome);

    bool m_busy = false;
    std::optional<Problem> m_error;
    QList<QPointer<QWidget>> m_controls;
    QPointer<QLabel> m_errorLabel;
    // Ends with this object: a work that ends after the view is gone touches nothing of it.
    Era m_alive;
};

template <typename Work, typename Done>
bool ViewOperation::start(Work work, Done done)
{
    if (m_busy)
        return false;
    run(std::move(work), std::move(done));
    return true;
}

template <typename Work, typename Done>
QCoro::Task<> ViewOperation::perform(Work work, Done done)
{
    if (m_busy)
        return ended();
    return run(std::move(work), std::move(done));
}

template <typename Work, typename Done>
QCoro::Task<> ViewOperation::run(Work work, Done done)
{
    setBusy(true);
    const Era::Mark alive = m_alive.mark();
    const auto outcome = co_await work();
    if (!alive.current())
        co_return;
    setBusy(false);
    if (outcome.isStale())
        co_return;
    end(outcome.withoutValue());
    if (!outcome.isDone() || !alive.current())
        co_return;
    handDone(done, outcome);
}
