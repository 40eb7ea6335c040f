#include "ui/kit/ViewOperation.h"

#include "core/HubAttempt.h"
#include "hub/HubErrors.h"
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
    showError(m_error);
}

bool ViewOperation::start(Work work)
{
    if (m_busy)
        return false;
    perform(std::move(work));
    return true;
}

QCoro::Task<> ViewOperation::perform(Work work)
{
    if (m_busy)
        co_return;
    setBusy(true);
    const QPointer<ViewOperation> self(this);
    std::optional<Problem> error;
    try {
        error = co_await work();
    } catch (const HubClient::Error &) {
        error = HubAttempts::problem(std::current_exception()).shown();
    }
    if (!self)
        co_return;
    setBusy(false);
    showError(error);
    Q_EMIT finished(error);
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
