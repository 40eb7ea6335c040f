/*
 * Filters key events at the scope widget alone, so a Return typed in a child gets here only once
 * the child has ignored it and Qt passes it up the parents.
 */
#include "ui/onboarding/ReturnKeyButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

ReturnKeyButton::ReturnKeyButton(QWidget *scope, QAbstractButton *button)
    : QObject(scope)
    , m_button(button)
{
    scope->installEventFilter(this);
}

void ReturnKeyButton::setButton(QAbstractButton *button)
{
    m_button = button;
}

bool ReturnKeyButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, which is masked out; Shift+Return keeps a modifier and
    // passes by.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // A line edit passes Return on after acting on it: it has had its turn.
    if (qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        return true;
    if (m_button && m_button->isVisible() && m_button->isEnabled())
        m_button->click();
    // A hidden or disabled button still swallows the key; a destroyed one lets it through.
    return m_button != nullptr;
}
