#include "ui/settings/ProblemLabel.h"

#include "hub/HubErrors.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/WidgetSync.h"

ProblemLabel::ProblemLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
}

void ProblemLabel::setProblem(const std::optional<QString> &problem)
{
    WidgetSync::setVisible(this, problem.has_value());
    if (!problem)
        return;
    WidgetSync::setText(this, *problem);
    const bool notYet = *problem == HubClient::NotAvailable().text();
    ColorRoles::apply(this, notYet ? ColorRole::Secondary : ColorRole::Red);
}
