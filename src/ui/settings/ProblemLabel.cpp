/*
 * Shows or hides one optional problem as a wrapped, selectable line whose colour tells a notice
 * from a failure.
 */
#include "ui/settings/ProblemLabel.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/ScrollReveal.h"
#include "ui/kit/WidgetSync.h"

ProblemLabel::ProblemLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
}

void ProblemLabel::setProblem(const std::optional<Problem> &problem)
{
    // A new problem below the fold of a scrolling pane is brought into view.
    if (problem && (isHidden() || text() != problem->text))
        ScrollReveal::reveal(this);
    // The comparison above needs the old visibility and text, so both are updated only after it.
    WidgetSync::setVisible(this, problem.has_value());
    if (!problem)
        return;
    WidgetSync::setText(this, problem->text);
    ColorRoles::apply(this, problem->notice() ? ColorRole::Secondary : ColorRole::Red);
}
