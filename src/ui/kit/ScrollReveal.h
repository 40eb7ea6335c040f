#pragma once

#include <optional>

class QLabel;
class QString;
class QWidget;

// Brings a widget that has just appeared (a problem line under a form) into the view of the
// scroll area around it, once the layout has placed it. Nothing happens outside a scroll area.
namespace ScrollReveal {
void reveal(QWidget *widget);
// Shows `text` as plain text on a problem line, hidden without one, and brings the line into view
// when it appears or says something new.
void showProblem(QLabel *line, const std::optional<QString> &text);
}
