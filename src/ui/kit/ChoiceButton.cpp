/*
 * Keeps no state of its own: ConsoleAccessibility stores and reads whether the button is chosen.
 */
#include "ui/kit/ChoiceButton.h"

#include "ui/kit/ConsoleAccessibility.h"

ChoiceButton::ChoiceButton(QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    // Marks the button as a choice from the start, before one is picked.
    ConsoleAccessibility::setChosen(this, false);
}

void ChoiceButton::setChosen(bool chosen)
{
    ConsoleAccessibility::setChosen(this, chosen);
}

bool ChoiceButton::isChosen() const
{
    return ConsoleAccessibility::isChosen(this);
}
