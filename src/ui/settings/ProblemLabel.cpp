#include "ui/settings/ProblemLabel.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/ScrollReveal.h"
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
    // A new problem below the fold of a scrolling pane is brought into view.
    if (problem && (isHidden() || text() != *problem))
        ScrollReveal::reveal(this);
    WidgetSync::setVisible(this, problem.has_value());
    if (!problem)
        return;
    WidgetSync::setText(this, *problem);
    ColorRoles::apply(this, ViewOperation::isNotice(*problem) ? ColorRole::Secondary : ColorRole::Red);
}
