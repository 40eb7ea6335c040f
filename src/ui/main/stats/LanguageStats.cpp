/*
 * Shows one language's figures as a title row with up to four text lines below it. The constructor
 * lays out the labels, hidden except for the name; setStatus() then takes the language's figures
 * from MeetingStatistics for the given status and fills, colours, shows or hides them. Nothing is
 * remembered between calls beyond what the labels hold, so a status without figures takes the
 * lines away again.
 */
#include "ui/main/stats/LanguageStats.h"

#include "base/Format.h"
#include "core/OutputLanguage.h"
#include "core/stats/MeetingStatistics.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/SteadyColumn.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/transcript/DelayColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The text when there is one, else the line hides.
void showLine(QLabel *line, const QString &text)
{
    // An empty text is passed on as well, so a hidden line does not hold on to old figures.
    WidgetSync::setText(line, text);
    WidgetSync::setVisible(line, !text.isEmpty());
}
}

LanguageStats::LanguageStats(const QString &code, QWidget *parent)
    : QWidget(parent)
    , m_code(code)
    , m_name(new QLabel(OutputLanguage::name(code), this))
    , m_phones(new SymbolLabel(QStringLiteral("person.fill"), QString(), ColorRole::Secondary, TextStyle::Caption, this))
    , m_behind(textLine(this, QStringLiteral("behind"), TextStyle::Caption, ColorRole::Secondary))
    , m_delays(textLine(this, QStringLiteral("delays"), TextStyle::Caption, ColorRole::Secondary))
    , m_current(textLine(this, QStringLiteral("current"), TextStyle::Caption, ColorRole::Orange))
    , m_problems(textLine(this, QStringLiteral("problems"), TextStyle::Caption, ColorRole::Secondary))
    , m_voiceError(textLine(this, QStringLiteral("voiceError"), TextStyle::Caption, ColorRole::Red))
{
    setObjectName(QStringLiteral("languageStats:") + code);
    m_name->setObjectName(QStringLiteral("name"));
    // Plain text keeps Qt from reading a name as markup.
    m_name->setTextFormat(Qt::PlainText);
    Typography::apply(m_name, TextStyle::Callout, QFont::DemiBold);
    m_phones->setObjectName(QStringLiteral("phones"));
    WidgetSync::setToolTip(m_phones, QStringLiteral("Phones on ") + OutputLanguage::name(code) + QStringLiteral(" now"));
    m_phones->hide();
    // Each line shows once it has something to say.
    for (QLabel *line : {m_behind, m_delays, m_current, m_problems, m_voiceError})
        line->hide();
    m_behind->setWordWrap(false);
    // At the trailing edge, also inside the room an earlier longer figure took.
    m_behind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WidgetSync::setToolTip(m_behind, QStringLiteral("The latest line's delay behind the speaker"));
    WidgetSync::setToolTip(
        m_delays, QStringLiteral("Captions and voices after the speaker finished a sentence: typical (median) and slowest 5%"));

    // Its lines change with every status: a column of their own keeps that from the layouts above.
    auto *column = new SteadyColumn(2, this);
    auto *titleRow = new QWidget(column);
    auto *title = new QHBoxLayout(titleRow);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(6);
    title->addWidget(m_name, 0, Qt::AlignBottom);
    title->addWidget(m_phones, 0, Qt::AlignBottom);
    // The stretch holds the name and phones at the leading edge and pushes the delay to the
    // trailing one.
    title->addStretch(1);
    title->addWidget(m_behind, 0, Qt::AlignBottom);
    // The casts give the list one element type; a QWidget pointer beside QLabel pointers could not
    // be deduced.
    for (QWidget *row : {titleRow, static_cast<QWidget *>(m_delays), static_cast<QWidget *>(m_current),
                         static_cast<QWidget *>(m_problems), static_cast<QWidget *>(m_voiceError)})
        column->addWidget(row);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(column);
}

void LanguageStats::setStatus(const std::optional<EngineStatus> &status, std::optional<qint64> listeners)
{
    const MeetingStatistics::Language shown = MeetingStatistics::language(status, m_code);

    // No count hides the phones, whereas a count of 0 is shown as "0".
    if (listeners)
        m_phones->setText(QString::number(*listeners));
    WidgetSync::setVisible(m_phones, listeners.has_value());

    // The text is rounded to whole seconds but the colour follows the exact delay: 4.2 reads "4 s
    // behind" and is coloured for 4.2. Without a delay the label hides and keeps its last figure.
    if (shown.behind) {
        WidgetSync::setSteadyText(m_behind, Format::fixed(*shown.behind, 0) + QStringLiteral(" s behind"));
        ColorRoles::apply(m_behind, DelayColor::role(*shown.behind));
    }
    WidgetSync::setVisible(m_behind, shown.behind.has_value());

    showLine(m_delays, shown.delays);
    showLine(m_current, shown.current);
    showLine(m_problems, shown.problems);
    showLine(m_voiceError, shown.voiceError);
}
