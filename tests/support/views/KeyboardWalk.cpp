/*
 * Drives a shown window with synthetic Tab, Shift+Tab and Return keys and gathers what goes wrong
 * as text lines. run() walks the chain forward, checks the stops it found for order and
 * completeness, then walks backward and compares the two lists. Sight and Return are checked
 * during the forward walk, while each stop has the focus; the focus drawing is checked one step
 * later, once the focus has moved on. Stops are held in QPointers because a key press may delete
 * widgets.
 */
#include "KeyboardWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <map>

namespace {
// More stops than any window of the console has: a chain that never comes round is a fault.
const int mostStops = 400;

QWidget *focusOf(QWidget *window)
{
    // Null when no widget has the focus, as after run() clears it; the key then goes to the window
    // itself.
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus : window;
}

QImage picture(QWidget *widget)
{
    return widget->grab().toImage();
}

// The part of the widget the window shows, in the window's coordinates: its rectangle cut by each
// widget around it.
QRect shownPart(const QWidget *widget)
{
    QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
        // Without overlap the cut is an empty rectangle. A control 200 px wide at x 950 in a
        // window 1100 px wide keeps 150 px.
        shown &= QRect(above->mapTo(widget->window(), QPoint(0, 0)), above->size());
        if (above->isWindow())
            break;
    }
    return shown;
}

// The narrowest room any widget around it gives, in each direction.
QSize roomAround(const QWidget *widget)
{
    // A control larger than the viewport around it can never be shown whole, so checkInSight asks
    // for no more than this room.
    QSize room = widget->window()->size();
    for (const QWidget *above = widget->parentWidget(); above && !above->isWindow(); above = above->parentWidget())
        room = room.boundedTo(above->size());
    return room;
}

// The widget's place in its window as laid out, every scroll area scrolled to its start, so that
// stops in different scroll areas compare as the screen reads them.
QRect laidOut(const QWidget *widget)
{
    QPoint at;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *viewport = w->parentWidget();
        const auto *area = viewport ? qobject_cast<const QScrollArea *>(viewport->parentWidget()) : nullptr;
        // Scrolling moves the area's content widget, so its position is left out. With the
        // viewport at y 40, the content scrolled by 300 and a control at y 500 within it, the
        // result is 540 and not 240.
        if (!(area && area->widget() == w))
            at += w->pos();
    }
    return QRect(at, widget->size());
}

bool interactive(const QWidget *widget)
{
    // A scroll bar is a QAbstractSlider too, so it has to be ruled out before the list of classes
    // below.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    for (const QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
        // A tab bar's own scroll buttons, a combo box's field, a list's editors: parts of one control.
        if (qobject_cast<const QTabBar *>(above) || qobject_cast<const QComboBox *>(above)
            || qobject_cast<const QAbstractSpinBox *>(above) || qobject_cast<const QAbstractItemView *>(above))
            return false;
        if (above->isWindow())
            break;
    }
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTabBar *>(widget)
        || qobject_cast<const QAbstractItemView *>(widget);
}

class Walk {
public:
    explicit Walk(QWidget *window)
        : m_window(window)
        , m_alive(window)
    {
    }

    QStringList run()
    {
        m_window->activateWindow();
        // QApplication::focusWidget() tells nothing about this window until it is active, so the
        // walk cannot start earlier.
        if (!QTest::qWaitForWindowActive(m_window))
            return {QStringLiteral("the window does not become active")};
        // The chain is read from the window as it opens, whatever a step focused since.
        if (QWidget *focus = QApplication::focusWidget(); focus && focus != m_window)
            focus->clearFocus();
        watchPresses();
        const QList<QPointer<QWidget>> forward = walk(Qt::NoModifier);
        // The reason is already in m_problems; without stops or without the window the checks
        // below have nothing to read.
        if (forward.isEmpty() || !m_alive)
            return m_problems;
        checkOrder(forward);
        checkReached(forward);
        // A forward walk that came round left the focus on its first stop, where this one has to
        // begin: with stops A, B, C it collects C, B, A.
        QList<QPointer<QWidget>> backward = walk(Qt::ShiftModifier);
        // Shift+Tab from the first stop goes to the last and round to the first: the same chain,
        // the other way round.
        std::reverse(backward.begin(), backward.end());
        if (names(backward) != names(forward))
            fault(QStringLiteral("Shift+Tab goes ") + names(backward).join(QStringLiteral(" < "))
                  + QStringLiteral(" but Tab goes ") + names(forward).join(QStringLiteral(" > ")));
        return m_problems;
    }

private:
    void fault(const QString &problem)
    {
        // The same fault can turn up at several steps; it is listed once, where it was first
        // found.
        if (!m_problems.contains(problem))
            m_problems.append(problem);
    }

    static QStringList names(const QList<QPointer<QWidget>> &stops)
    {
        QStringList found;
        for (const QPointer<QWidget> &stop : stops)
            found.append(stop ? KeyboardWalk::describe(stop) : QStringLiteral("(gone)"));
        return found;
    }

    void watchPresses()
    {
        for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>())
            QObject::connect(button, &QAbstractButton::pressed, m_window, [this, button] { m_pressed.append(button); });
    }

    // Tab (or Shift+Tab) from the window's focus round the chain to its first stop again.
    QList<QPointer<QWidget>> walk(Qt::KeyboardModifiers modifiers)
    {
        const bool forward = modifiers == Qt::NoModifier;
        QList<QPointer<QWidget>> stops;
        std::map<const QWidget *, QImage> focused;
        // One press more than mostStops: a chain of 400 stops needs the 401st to come back to its
        // first.
        for (int step = 0; step <= mostStops; ++step) {
            const QPointer<QWidget> before = QApplication::focusWidget();
            KeyboardWalk::type(m_window, forward ? Qt::Key_Tab : Qt::Key_Backtab, modifiers);
            // Has to come before any further use of m_window, which dangles once the window is
            // deleted.
            if (!m_alive) {
                fault(QStringLiteral("the window closed during the walk"));
                return stops;
            }
            QWidget *now = QApplication::focusWidget();
            // The stop was pictured when it got the focus and is grabbed again now that it has
            // lost it; equal pictures mean the focus is not drawn. Only the forward walk fills
            // `focused`, so nothing is compared on the way back.
            if (before && before != m_window && before != now && focused.count(before) && picture(before) == focused.at(before))
                fault(KeyboardWalk::describe(before) + QStringLiteral(" looks the same with the focus as without it"));
            // Also taken when the focus is lost altogether. The stops found so far are returned,
            // and run() still checks them.
            if (!now || now == before) {
                fault(QStringLiteral("Tab does not move on from ")
                      + (before ? KeyboardWalk::describe(before) : QStringLiteral("the window")));
                return stops;
            }
            // The regular end of a walk, with the focus back on the first stop.
            if (!stops.isEmpty() && now == stops.first())
                return stops;
            // A loop that leaves out the first stop, such as A, B, C, B, would otherwise run on to
            // the limit.
            if (stops.contains(now)) {
                fault(QStringLiteral("Tab comes back to ") + KeyboardWalk::describe(now)
                      + QStringLiteral(" without passing every stop"));
                return stops;
            }
            stops.append(now);
            if (!forward)
                continue;
            // Taken before checkReturn, since pressing the button can change how it looks.
            focused[now] = picture(now);
            checkInSight(now);
            if (auto *button = qobject_cast<QAbstractButton *>(now))
                checkReturn(button);
        }
        fault(QStringLiteral("Tab never comes round"));
        return stops;
    }

    void checkInSight(const QWidget *stop)
    {
        const QRect shown = shownPart(stop);
        const QSize room = roomAround(stop);
        // Both directions must show the stop in full or fill the room there is: a text 900 px high
        // in a viewport of 400 passes with 400 shown, a button 30 px high with 20 shown does not.
        if (!stop->isVisible() || shown.width() < std::min(stop->width(), room.width())
            || shown.height() < std::min(stop->height(), room.height()))
            fault(KeyboardWalk::describe(stop) + QStringLiteral(" has the focus out of sight"));
    }

    // The button Return must press with the focus on `focused`: that one, but in a dialog a push
    // button that may not be the default (a confirmation's action) leaves Return to the default.
    QAbstractButton *returnTarget(QAbstractButton *focused) const
    {
        const auto *push = qobject_cast<const QPushButton *>(focused);
        // Outside a dialog, and for buttons such as check boxes that are not push buttons, Return
        // is expected on the focused button itself.
        if (!qobject_cast<QDialog *>(m_window) || !push || push->autoDefault())
            return focused;
        for (QPushButton *other : m_window->findChildren<QPushButton *>()) {
            if (other->isDefault())
                return other;
        }
        // A dialog without a default button has nothing else for Return to press.
        return focused;
    }

    // Return presses the button it must, and only that one.
    void checkReturn(QAbstractButton *focused)
    {
        const QPointer<QAbstractButton> focus(focused);
        const QPointer<QAbstractButton> button(returnTarget(focused));
        // Read before the key, because the button may be gone when a fault has to name it.
        const QString who = KeyboardWalk::describe(button);
        // Blocked signals do not keep a checkable button from toggling, so its state is noted here
        // and put back below.
        const bool checked = button->isChecked();
        m_pressed.clear();
        // Besides holding the press from the view, this keeps the button's own press out of
        // m_pressed, which then holds other buttons only.
        button->blockSignals(true);
        KeyboardWalk::type(m_window, Qt::Key_Return);
        // Looked at directly after the key: the press must still be holding the button down. A
        // button that is disabled by now is exempt.
        if (button && !button->isDown() && button->isEnabled())
            fault(QStringLiteral("Return on ") + KeyboardWalk::describe(focused) + QStringLiteral(" does not press ") + who);
        // The release comes through the event loop, so the wait lets it run; it also ends if the
        // button is deleted meanwhile.
        if (button && button->isDown() && !QTest::qWaitFor([button] { return !button || !button->isDown(); }))
            fault(who + QStringLiteral(" stays down after Return"));
        if (!button) {
            fault(who + QStringLiteral(" is gone after Return, its signals held"));
            return;
        }
        // Done while the signals are still blocked, so that the view hears neither the toggle nor
        // its undoing.
        if (button->isChecked() != checked)
            button->setChecked(checked);
        // Only after the release, or the view would get the click that goes with it.
        button->blockSignals(false);
        for (const QPointer<QAbstractButton> &other : std::as_const(m_pressed)) {
            if (other && other != button)
                fault(QStringLiteral("Return meant for ") + who + QStringLiteral(" presses ") + KeyboardWalk::describe(other));
        }
        // The next Tab starts from wherever the focus is, so a Return that moved it would make the
        // walk skip or repeat stops.
        if (focus && QApplication::focusWidget() != focus)
            focus->setFocus(Qt::TabFocusReason);
    }

    void checkOrder(const QList<QPointer<QWidget>> &stops)
    {
        for (qsizetype i = 0; i < stops.size(); ++i) {
            for (qsizetype j = i + 1; j < stops.size(); ++j) {
                if (!stops.at(i) || !stops.at(j))
                    continue;
                const QRect earlier = laidOut(stops.at(i));
                const QRect later = laidOut(stops.at(j));
                // QRect's right and bottom edges are inclusive, so sharing a single pixel column
                // or row is enough to count.
                const bool sameColumn = later.left() <= earlier.right() && earlier.left() <= later.right();
                const bool sameRow = later.top() <= earlier.bottom() && earlier.top() <= later.bottom();
                // The column rule goes first. An earlier stop at x 0 to 99, y 100 to 129 and a
                // later one at x 50 to 149, y 40 to 69 share a column, and 69 < 100 is a fault.
                // Stops sharing neither row nor column may come in either order.
                if ((sameColumn && later.bottom() < earlier.top())
                    || (sameRow && !sameColumn && later.right() < earlier.left()))
                    fault(QStringLiteral("Tab reaches ") + KeyboardWalk::describe(stops.at(j)) + QStringLiteral(" after ")
                          + KeyboardWalk::describe(stops.at(i)) + QStringLiteral(", which stands after it on screen"));
            }
        }
    }

    // A button of an exclusive group (segments, radio buttons) is reached as radio buttons are:
    // Tab stops at the group's checked button, and the arrow keys move within the group.
    static bool reachedByArrows(const QWidget *widget, const QList<QPointer<QWidget>> &stops)
    {
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        const QButtonGroup *group = button ? button->group() : nullptr;
        // Buttons outside an exclusive group each need a stop of their own.
        if (!group || !group->exclusive())
            return false;
        // If no member is checked, or Tab misses the checked one, the arrows have no way in and
        // the member is reported.
        for (const QAbstractButton *member : group->buttons()) {
            if (member->isChecked() && stops.contains(member))
                return true;
        }
        return false;
    }

    void checkReached(const QList<QPointer<QWidget>> &stops)
    {
        for (QWidget *widget : m_window->findChildren<QWidget *>()) {
            // findChildren also returns widgets of child windows, such as an open dialog; they
            // belong to another chain.
            if (widget->window() != m_window || !widget->isVisible() || !widget->isEnabled() || widget->size().isEmpty()
                || !interactive(widget))
                continue;
            // A control with a focus proxy hands its focus on, so the proxy is what appears among
            // the stops.
            const QWidget *stop = widget->focusProxy() ? widget->focusProxy() : widget;
            if (!stops.contains(stop) && !reachedByArrows(widget, stops))
                fault(QStringLiteral("Tab never reaches ") + KeyboardWalk::describe(widget));
        }
    }

    QWidget *m_window;
    // Becomes null when the window is deleted, which the raw pointer cannot tell.
    QPointer<QWidget> m_alive;
    QStringList m_problems;
    // Presses heard since checkReturn last cleared the list.
    QList<QPointer<QAbstractButton>> m_pressed;
};
}

void KeyboardWalk::type(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The focus is looked up anew for each key, and it is the application's: with another window
    // active the key goes there.
    QTest::keyClick(focusOf(window), key, modifiers);
}

QString KeyboardWalk::describe(const QWidget *widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" '") + widget->objectName() + u'\'';
    // The accessible name wins over a button's text; the text stands in only when there is no such
    // name. The widget must not be null.
    if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" (") + widget->accessibleName() + u')';
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        text += QStringLiteral(" (") + button->text() + u')';
    return text;
}

QStringList KeyboardWalk::problems(QWidget *window)
{
    return Walk(window).run();
}
