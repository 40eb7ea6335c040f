/*
 * Carries the state changes that run() in the header steps through: setBusy(true), the awaited
 * work, setBusy(false), then end() unless the outcome is stale. The latest problem is kept in
 * m_error as well as shown, so it is known even without a label.
 */
#include "ui/kit/ViewOperation.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/ScrollReveal.h"
#include "ui/kit/WidgetSync.h"

#include <QLabel>
#include <QWidget>

ViewOperation::ViewOperation(QWidget *view)
    : QObject(view)
{
}

void ViewOperation::addControl(QWidget *control)
{
    // Rows made and deleted as a list changes leave no trace here.
    m_controls.removeIf([](const QPointer<QWidget> &added) { return added.isNull(); });
    m_controls.append(control);
    if (m_busy)
        control->setEnabled(false);
}

void ViewOperation::setErrorLabel(QLabel *label)
{
    m_errorLabel = label;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Brings a label set late in line with the problem already held, or hides it when there is
    // none.
    showError(m_error);
}

QCoro::Task<> ViewOperation::ended()
{
    co_return;
}

void ViewOperation::setBusy(bool busy)
{
    m_busy = busy;
    for (const QPointer<QWidget> &control : std::as_const(m_controls)) {
        if (control)
            control->setEnabled(!busy);
    }
    Q_EMIT busyChanged(busy);
}

void ViewOperation::end(const Outcome<> &outcome)
{
    showError(outcome.problem());
    // A slot may delete the view and this object with it, so nothing may follow the signal here;
    // run() checks its mark again afterwards.
    Q_EMIT finished(outcome);
}

void ViewOperation::showError(const std::optional<Problem> &error)
{
    m_error = error;
    if (!m_errorLabel)
        return;
    if (error) {
        WidgetSync::setText(m_errorLabel, error->text);
        ColorRoles::apply(m_errorLabel, error->notice() ? ColorRole::Secondary : ColorRole::Red);
    }
    WidgetSync::setVisible(m_errorLabel, error.has_value());
    if (error)
        ScrollReveal::reveal(m_errorLabel);
}
