#include "ui/settings/ProblemLabel.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/ViewOperation.h"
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
    ColorRoles::apply(this, ViewOperation::isNotice(*problem) ? ColorRole::Secondary : ColorRole::Red);
}
