#pragma once

class QWidget;

// Brings a widget that has just appeared (a problem line under a form) into the view of the
// scroll area around it, once the layout has placed it. Nothing happens outside a scroll area.
namespace ScrollReveal {
void reveal(QWidget *widget);
}
