#include "ui/kit/KeyboardRules.h"

#include "ui/kit/DefaultButton.h"
#include "ui/kit/ReadingOrder.h"
#include "ui/kit/SteadyScrollArea.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

namespace {
// Room kept around a control scrolled into view.
const int revealMargin = 12;

bool takesReturnItself(const QWidget *focus)
{
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QAbstractItemView *>(focus);
}

// Every scroll area around the control shows it, the innermost first.
void reveal(QWidget *control)
{
    for (QWidget *above = control->parentWidget(); above && !above->isWindow(); above = above->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(above))
            area->ensureWidgetVisible(control, revealMargin, revealMargin);
    }
}

class Rules final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPressed(widget, static_cast<QKeyEvent *>(event));
        case QEvent::Show:
            if (widget->isWindow() && widget->windowType() == Qt::Window)
                opened(widget);
            return false;
        default:
            return false;
        }
    }

private:
    static bool keyPressed(QWidget *receiver, QKeyEvent *key)
    {
        // Only the key's first receiver (the focus, or the window when nothing has it) decides;
        // the key then travels up through the parents, which are left alone.
        QWidget *focus = QApplication::focusWidget();
        if (receiver != (focus ? focus : receiver->window()) || QApplication::activePopupWidget())
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (modifiers & ~Qt::ShiftModifier)
                return false;
            move(receiver, key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers != Qt::NoModifier)
                return false;
            return pressReturn(receiver, key->isAutoRepeat());
        default:
            return false;
        }
    }

    static void move(QWidget *from, bool forward)
    {
        // A pane that holds the focus for a control that gave it up moves on from the control's place.
        if (const auto *area = qobject_cast<SteadyScrollArea *>(from); area && area->heldFor())
            from = area->heldFor();
        QWidget *next = ReadingOrder::next(from, forward);
        if (!next)
            return;
        next->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        reveal(next);
    }

    // A dialog's default button: the focused one that may be (Qt moves the default to it), else
    // the one set; a confirmation's action button never is.
    static QAbstractButton *dialogDefault(const QDialog *dialog)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isDefault() && button->isVisible() && button->window() == dialog)
                return button;
        }
        return nullptr;
    }

    static bool pressReturn(QWidget *focus, bool repeated)
    {
        auto *button = qobject_cast<QAbstractButton *>(focus);
        if (const auto *dialog = qobject_cast<QDialog *>(focus->window())) {
            const auto *push = qobject_cast<QPushButton *>(focus);
            if (!push || !push->autoDefault()) {
                // A field's own Return comes first, then Qt gives it to the default button.
                if (takesReturnItself(focus))
                    return false;
                button = dialogDefault(dialog);
            }
        } else if (!button && !takesReturnItself(focus)) {
            button = DefaultButton::forFocus(focus);
        }
        if (!button)
            return false;
        // A held key presses once.
        if (!repeated && button->isVisible() && button->isEnabled())
            button->animateClick();
        return true;
    }

    static void opened(QWidget *window)
    {
        if (window->focusPolicy() == Qt::NoFocus)
            window->setFocusPolicy(Qt::ClickFocus);
        window->setFocus(Qt::OtherFocusReason);
    }
};
}

void KeyboardRules::install()
{
    static Rules *rules = nullptr;
    if (!rules) {
        rules = new Rules(qApp);
        qApp->installEventFilter(rules);
    }
}
