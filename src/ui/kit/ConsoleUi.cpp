/*
 * Sets the shared style, keyboard rules and accessibility in one call.
 */
#include "ui/kit/ConsoleUi.h"

#include "ui/kit/ConsoleAccessibility.h"
#include "ui/kit/ConsoleStyle.h"
#include "ui/kit/KeyboardRules.h"

#include <QApplication>

void ConsoleUi::install(QStyle *base)
{
    // The application takes ownership of the style.
    QApplication::setStyle(new ConsoleStyle(base));
    KeyboardRules::install();
    ConsoleAccessibility::install();
}
