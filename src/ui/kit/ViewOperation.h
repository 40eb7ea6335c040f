#pragma once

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
    // The work returns the text to show, or nothing when it succeeded. A hub error it throws
    // is shown with its own text.
    using Work = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit ViewOperation(QWidget *view);

    // Disabled while the work runs, enabled again when it ends (before busyChanged(false), so a
    // view with conditions of its own can apply them on that signal).
    void addControl(QWidget *control);
    // Shows the error as plain text: grey for "Available after the next update.", red otherwise;
    // hidden while there is none. Inside a scrolling pane, a new error is scrolled into view.
    void setErrorLabel(QLabel *label);

    bool busy() const { return m_busy; }
    // Starts the work unless it is already running; false when it was refused for that.
    bool start(Work work);

    const std::optional<QString> &error() const { return m_error; }
    void showError(const std::optional<QString> &error);

    // The text the hub answers for an operation it does not offer yet; shown grey.
    static bool isNotice(const QString &error);

Q_SIGNALS:
    void busyChanged(bool busy);
    void finished(const std::optional<QString> &error);

private:
    QCoro::Task<> run(Work work);
    void setBusy(bool busy);

    bool m_busy = false;
    std::optional<QString> m_error;
    QList<QPointer<QWidget>> m_controls;
    QPointer<QLabel> m_errorLabel;
};
