/*
 * Records a default button for each scope and finds the one that fits a given focus. The record is
 * a Holder, a child object of the scope, so it goes when the scope does. forFocus looks upwards
 * from the focus first and searches the whole window only if that finds no usable button.
 */
#include "ui/kit/DefaultButton.h"

#include <QAbstractButton>
#include <QPointer>

namespace {
// Held by a scope: its default button.
class Holder final : public QObject {
    Q_OBJECT
public:
    Holder(QWidget *scope, QAbstractButton *button)
        : QObject(scope)
        , button(button)
    {
    }
    // Becomes null when the button is deleted, so usable then finds none.
    QPointer<QAbstractButton> button;
};

QAbstractButton *usable(const QWidget *scope)
{
    // A recursive search could return the record of a scope nested inside this one.
    const auto *holder = scope->findChild<Holder *>(QString(), Qt::FindDirectChildrenOnly);
    QAbstractButton *button = holder ? holder->button.data() : nullptr;
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

int depth(const QWidget *widget)
{
    int levels = 0;
    for (const QWidget *above = widget->parentWidget(); above; above = above->parentWidget())
        ++levels;
    return levels;
}
}

void DefaultButton::set(QWidget *scope, QAbstractButton *button)
{
    // Keeps at most one record for each scope; on the first call this deletes null, which does
    // nothing.
    delete scope->findChild<Holder *>(QString(), Qt::FindDirectChildrenOnly);
    new Holder(scope, button);
}

QAbstractButton *DefaultButton::forFocus(const QWidget *focus)
{
    for (const QWidget *scope = focus; scope; scope = scope->parentWidget()) {
        if (QAbstractButton *button = usable(scope))
            return button;
        // A dialog's parent chain goes on into the window that owns it, whose buttons must not
        // answer here.
        if (scope->isWindow())
            break;
    }
    // The focus lies outside every scope (on the window itself): the innermost scope shown.
    QAbstractButton *found = nullptr;
    int foundDepth = -1;
    // This search also reaches into child windows such as dialogs, hence the window comparison
    // below. Among scopes of equal depth the first one found stays.
    for (const Holder *holder : focus->window()->findChildren<Holder *>()) {
        const auto *scope = static_cast<const QWidget *>(holder->parent());
        QAbstractButton *button = usable(scope);
        if (button && scope->isVisible() && scope->window() == focus->window() && depth(scope) > foundDepth) {
            found = button;
            foundDepth = depth(scope);
        }
    }
    return found;
}

#include "DefaultButton.moc"
