/*
 * Walks a window's accessibility tree and gathers, as one line each, the places where a screen
 * reader would be told too little or something wrong. The window itself is judged first, then
 * visit() goes down through the shown children and check() judges each one, passing sliders and
 * meters on to checkValue(). Button-like names are only counted on the way, since a repeated name
 * is known for certain once the whole tree has been seen.
 */
#include "AccessibilityLint.h"

#include "KeyboardWalk.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <map>
#include <set>

namespace {
// A node with one of these roles is checked as a control even when Tab does not stop at it, a
// disabled button for example. Progress bars are missing on purpose: check() lets them through
// separately.
const std::set<QAccessible::Role> controlRoles{QAccessible::Button,     QAccessible::CheckBox,      QAccessible::RadioButton,
                                               QAccessible::ComboBox,   QAccessible::EditableText,  QAccessible::Slider,
                                               QAccessible::SpinBox,    QAccessible::PageTab,       QAccessible::Link,
                                               QAccessible::ButtonMenu, QAccessible::ButtonDropDown};

// Roles that say nothing of what a control is.
// Controls whose names alone tell them apart (a field or a slider also tells its value).
const std::set<QAccessible::Role> buttonRoles{QAccessible::Button,        QAccessible::CheckBox, QAccessible::RadioButton,
                                              QAccessible::PageTab,       QAccessible::Link,     QAccessible::ButtonMenu,
                                              QAccessible::ButtonDropDown};

// The window itself, or a widget that Tab stops at, is at fault when its role is one of these.
const std::set<QAccessible::Role> emptyRoles{QAccessible::NoRole, QAccessible::Client, QAccessible::Pane,
                                             QAccessible::Grouping};

bool hasMarkup(const QString &text)
{
    // Only known tag names count, and the name must end there: "<b>" and "</b>" match, while
    // "<bold>" and a lone "a < b" do not. Text with angle brackets of its own thus mostly passes.
    static const QRegularExpression tag(
        QStringLiteral(
            "<\\s*/?\\s*(qt|html|body|br|b|i|u|s|p|a|span|div|font|nobr|img|table|tr|td|ul|ol|li|h[1-6]|sub|sup|pre|tt|code|em|strong)\\b[^<>]*/?>"),
        QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).hasMatch();
}

bool isTabStop(const QWidget *widget)
{
    // The mask also admits strong and wheel focus, which include Tab focus, but not click focus
    // alone. A widget with a focus proxy is left out because the focus lands on the proxy instead.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() && !widget->focusProxy();
}

// The texts of the labels shown beside the widget (in its parent).
QStringList labelsBeside(const QWidget *widget)
{
    QStringList texts;
    if (const QWidget *parent = widget->parentWidget()) {
        // Only direct children of the parent are searched, so a value label nested in a container
        // of its own is not found.
        for (const QLabel *label : parent->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label->isVisible())
                texts.append(label->text());
        }
    }
    return texts;
}

// Serves a single run: the problems and the name counts pile up in its members and are never
// cleared.
class Lint {
public:
    explicit Lint(QWidget *window)
        : m_window(window)
    {
    }

    QStringList run()
    {
        QAccessibleInterface *top = QAccessible::queryAccessibleInterface(m_window);
        // Without an interface there is no tree to walk, so this is the one problem that ends the
        // run at once.
        if (!top)
            return {QStringLiteral("the window has no accessibility interface")};
        if (emptyRoles.count(top->role()))
            fault(QStringLiteral("the window reads as a ") + roleName(top->role()) + QStringLiteral(", not a window"));
        if (top->text(QAccessible::Name).trimmed().isEmpty())
            fault(QStringLiteral("the window has no name"));
        visit(top);
        // The key joins role and name, so a button and a link both called "Remove" do not clash,
        // while two such buttons are reported as 2 controls.
        for (const auto &[key, count] : m_names) {
            if (count > 1)
                fault(QString::number(count) + QStringLiteral(" controls read as ") + roleName(key.first) + QStringLiteral(" '")
                      + key.second + QStringLiteral("': a reader cannot tell them apart"));
        }
        return m_problems;
    }

private:
    static QString roleName(QAccessible::Role role)
    {
        // Gives the role's number in hexadecimal, so 43 becomes "role 0x2b".
        return QString::number(int(role), 16).prepend(QStringLiteral("role 0x"));
    }

    void fault(const QString &problem)
    {
        // The same line is kept once, so several controls that share a description and a defect
        // show up as a single problem.
        if (!m_problems.contains(problem))
            m_problems.append(problem);
    }

    void visit(QAccessibleInterface *node)
    {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            // Qt may hand out a null or stale interface for a child, and neither may be asked
            // anything further.
            if (!child || !child->isValid())
                continue;
            QObject *object = child->object();
            // Some nodes have no widget of their own, such as the tabs of a tab bar. The pointer
            // is then null and the rules that compare with a widget are passed over.
            auto *widget = object && object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
            // A child window (a sheet) is linted as a window of its own.
            if (widget && (widget->isWindow() || !widget->isVisible()))
                continue;
            check(child, widget);
            // Goes down whatever check() made of the child, because a plain container can hold
            // controls. A hidden widget was skipped above together with all below it.
            visit(child);
        }
    }

    void check(QAccessibleInterface *node, QWidget *widget)
    {
        const QString who = widget ? KeyboardWalk::describe(widget) : node->text(QAccessible::Name);
        const QString name = node->text(QAccessible::Name);
        const QString description = node->text(QAccessible::Description);
        // Comes before the return for non-controls, so that plain labels are searched for markup
        // too.
        if (hasMarkup(name) || hasMarkup(description))
            fault(who + QStringLiteral(" reads markup: ") + (hasMarkup(name) ? name : description));
        const QAccessible::Role role = node->role();
        const QAccessible::State state = node->state();
        const bool control = controlRoles.count(role) || (widget && isTabStop(widget));
        // A progress bar goes on although it is no control, since it needs a name and a value as
        // well.
        if (!control && role != QAccessible::ProgressBar)
            return;
        // Only a tab stop can be caught here, as no control role is also an empty one.
        if (emptyRoles.count(role))
            fault(who + QStringLiteral(" has no role (") + roleName(role) + u')');
        // A nameless control is reported here and not counted, so that several of them are not
        // reported again as sharing a name.
        if (name.trimmed().isEmpty())
            fault(who + QStringLiteral(" has no name"));
        else if (control && buttonRoles.count(role))
            ++m_names[{role, name}];
        // The two flags mean opposites, so equal values are the fault: both true is an enabled
        // widget read as disabled, both false a disabled one not read as such.
        if (widget && state.disabled == widget->isEnabled())
            fault(
                who
                + (widget->isEnabled() ? QStringLiteral(" reads as disabled") : QStringLiteral(" does not read as disabled")));
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && button->isCheckable()) {
            if (!state.checkable || state.checked != button->isChecked())
                fault(who + QStringLiteral(" does not tell whether it is checked"));
        }
        // Judged by the role alone, so it also reaches choices that are not Qt buttons and that
        // the test above passes over.
        if (role == QAccessible::RadioButton && !state.checkable)
            fault(who + QStringLiteral(" is a choice that does not tell whether it is chosen"));
        if (role == QAccessible::ComboBox && node->relations(QAccessible::Label).isEmpty())
            fault(who + QStringLiteral(" is a picker that no label stands for"));
        // A slider's text must also stand in a label beside it; a meter only has to tell it.
        if (role == QAccessible::Slider || role == QAccessible::ProgressBar)
            checkValue(node, widget, who, role == QAccessible::Slider);
    }

    void checkValue(QAccessibleInterface *node, const QWidget *widget, const QString &who, bool shownBeside)
    {
        QAccessibleValueInterface *value = node->valueInterface();
        if (!value) {
            fault(who + QStringLiteral(" tells no value"));
            return;
        }
        const double current = value->currentValue().toDouble();
        // Both ends belong to the range: with 0 to 100, the values 0 and 100 pass.
        if (current < value->minimumValue().toDouble() || current > value->maximumValue().toDouble())
            fault(who + QStringLiteral(" tells a value outside its range"));
        const QString told = node->text(QAccessible::Value);
        // The label's text must equal the told value exactly, so a slider telling "50" beside a
        // label "50 %" is at fault.
        if (told.isEmpty())
            fault(who + QStringLiteral(" tells no value as text"));
        else if (shownBeside && widget && !labelsBeside(widget).contains(told))
            fault(who + QStringLiteral(" tells the value '") + told + QStringLiteral("', which its row does not show"));
    }

    QWidget *m_window;
    QStringList m_problems;
    std::map<std::pair<QAccessible::Role, QString>, int> m_names;
};
}

QStringList AccessibilityLint::problems(QWidget *window)
{
    // A new Lint for each call keeps the names counted in one window out of the next.
    return Lint(window).run();
}
