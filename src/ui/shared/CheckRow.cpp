/*
 * Shows one check as a state icon or spinner, a title, an optional detail and an optional action
 * button. The constructor builds all the parts once in the pending look, and setCheck then updates
 * them in place, so a row can be reused as its check changes. showState is the one place that
 * changes m_state and the widgets that depend on it. The button's click handler is connected once
 * and runs whatever action m_run holds at that moment.
 */
#include "ui/shared/CheckRow.h"

#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const int iconBox = 16;

// These names end up in the row's "state" property. With no default in the switch, a compiler that
// checks enum coverage can point out a state added later.
QString stateName(Check::State state)
{
    switch (state) {
    case Check::State::Ok:
        return QStringLiteral("ok");
    case Check::State::Warn:
        return QStringLiteral("warn");
    case Check::State::Bad:
        return QStringLiteral("bad");
    case Check::State::Pending:
        return QStringLiteral("pending");
    }
    return QString();
}

ColorRole stateRole(Check::State state)
{
    switch (state) {
    case Check::State::Ok:
        return ColorRole::Green;
    case Check::State::Warn:
        return ColorRole::Orange;
    case Check::State::Bad:
        return ColorRole::Red;
    case Check::State::Pending:
        return ColorRole::Secondary;
    }
    return ColorRole::Secondary;
}

// A button shows '&' as a shortcut marker unless it is doubled.
QString buttonText(const QString &title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
}

// Pending has no symbol because the spinner takes the icon's place, so callers must expect an
// empty name.
QString CheckRow::symbol(Check::State state)
{
    switch (state) {
    case Check::State::Ok:
        return QStringLiteral("checkmark.circle.fill");
    case Check::State::Warn:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Check::State::Bad:
        return QStringLiteral("xmark.circle.fill");
    case Check::State::Pending:
        return QString();
    }
    return QString();
}

// The other constructor has finished the row as pending before setCheck runs, so setCheck only has
// differences to apply.
CheckRow::CheckRow(const Check &check, QWidget *parent)
    : CheckRow(check.id, parent)
{
    setCheck(check);
}

CheckRow::CheckRow(const QString &id, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_state(Check::State::Pending)
    , m_icon(new QLabel(this))
    , m_spinner(new ActivitySpinner(14, this))
    , m_title(new QLabel(this))
    , m_detail(new QLabel(this))
    , m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("checkRow:") + id);
    m_icon->setObjectName(QStringLiteral("stateIcon"));
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_title->setObjectName(QStringLiteral("title"));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_button->setObjectName(QStringLiteral("action"));

    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    Typography::apply(m_title, TextStyle::Body);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    Typography::apply(m_detail, TextStyle::Callout);
    ColorRoles::apply(m_detail, ColorRole::Secondary);
    Typography::apply(m_button, TextStyle::Callout);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // A copy, so that the row may be given a new check while the action runs.
        const std::function<void()> run = m_run;
        if (run)
            run();
    });

    // The icon sits in a box as tall as the title's first line, so it lines up with that line.
    auto *iconColumn = new QWidget(this);
    // The height is measured once and must come after the body style is applied to the title;
    // earlier it would reflect the default font.
    iconColumn->setFixedSize(iconBox, QFontMetrics(m_title->font()).height());
    auto *iconStack = new QHBoxLayout(iconColumn);
    iconStack->setContentsMargins(0, 0, 0, 0);
    iconStack->addWidget(m_icon, 0, Qt::AlignCenter);
    iconStack->addWidget(m_spinner, 0, Qt::AlignCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(iconColumn, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(m_button, 0, Qt::AlignTop);

    // setCheck skips showState when the state is unchanged, so the pending look must be drawn
    // here, or a first check that is itself pending would never get it.
    showState(m_state);
    m_detail->hide();
    m_button->hide();
}

// The check's id is not looked at: the row keeps the id and object name from its construction, so
// the caller must pass a check that belongs to this row.
void CheckRow::setCheck(const Check &check)
{
    if (check.state != m_state)
        showState(check.state);
    if (m_title->text() != check.title)
        m_title->setText(check.title);
    if (m_detail->text() != check.detail)
        m_detail->setText(check.detail);
    // An empty detail is hidden, so it takes up no line under the title.
    m_detail->setVisible(!check.detail.isEmpty());

    // Replaced on each call, so a check without an action also clears the previous one and a click
    // cannot run it.
    m_run = check.action ? check.action->run : std::function<void()>();
    // The doubled form is what the button stores, so it is also what gets compared: "Save & retry"
    // becomes "Save && retry", and comparing the raw title would find a difference each time.
    const QString label = check.action ? buttonText(check.action->title) : QString();
    if (m_button->text() != label)
        m_button->setText(label);
    m_button->setVisible(check.action.has_value());
}

void CheckRow::showState(Check::State state)
{
    m_state = state;
    setProperty("state", stateName(state));
    const bool pending = state == Check::State::Pending;
    m_spinner->setVisible(pending);
    m_icon->setVisible(!pending);
    ColorRoles::apply(m_icon, stateRole(state));
    // A pending row keeps its previous pixmap, hidden behind the spinner; the next other state
    // draws a new one at the current pixel ratio.
    if (!pending)
        m_icon->setPixmap(Symbol::pixmap(symbol(state), stateRole(state), iconBox, devicePixelRatioF()));
}
