#pragma once

#include "core/Problem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

// One kind of work a view starts (a save, a send, a purchase): its busy flag, the controls that
// would start it again, and the label that shows how it failed. start() disables the controls
// before the work's first wait, so a double click starts it once. The work runs to its end even
// when the view is gone; only then, and only if the view is still there, is its outcome shown.
class ViewOperation final : public QObject {
    Q_OBJECT
public:
    // The work returns the problem to show, or nothing when it succeeded. A hub error it throws
    // is shown with its own text, as a notice when the hub lacks the operation.
    using Work = std::function<QCoro::Task<std::optional<Problem>>()>;

    explicit ViewOperation(QWidget *view);

    // Disabled while the work runs, enabled again when it ends (before busyChanged(false), so a
    // view with conditions of its own can apply them on that signal).
    void addControl(QWidget *control);
    // Shows the error as plain text: grey for a notice, red for a failure; hidden while there is
    // none. Inside a scrolling pane, a new error is scrolled into view. Several operations may
    // share one label: it shows the outcome of the last to end.
    void setErrorLabel(QLabel *label);

    bool busy() const { return m_busy; }
    // Starts the work unless it is already running; false when it was refused for that.
    bool start(Work work);
    // The same, for a caller that awaits the work's end; a refused start ends at once.
    QCoro::Task<> perform(Work work);

    const std::optional<Problem> &error() const { return m_error; }
    void showError(const std::optional<Problem> &error);

Q_SIGNALS:
    void busyChanged(bool busy);
    void finished(const std::optional<Problem> &error);

private:
    void setBusy(bool busy);

    bool m_busy = false;
    std::optional<Problem> m_error;
    QList<QPointer<QWidget>> m_controls;
    QPointer<QLabel> m_errorLabel;
};
