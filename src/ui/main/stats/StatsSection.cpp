/*
 * Turns the meeting's status into a foldable column of four rows and one block per target
 * language. Changes of status or targets queue a refresh through m_refresh, while a click on the
 * header goes through toggle() and refreshes at once. refresh() fills the rows from
 * MeetingStatistics, then lets placeLanguages() match the blocks to the targets before it hands
 * them the status. While the column is closed, none of this is computed.
 */
#include "ui/main/stats/StatsSection.h"

#include "base/Preferences.h"
#include "core/stats/MeetingStatistics.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/SteadyColumn.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/meeting/MeetingData.h"
#include "ui/main/stats/LanguageStats.h"
#include "ui/main/stats/StatsLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A row without a statistic hides with its old value still set; that value is replaced before the
// row shows again.
void showLine(StatsLine *line, const std::optional<MeetingStatistics::Line> &shown)
{
    if (shown)
        line->setValue(shown->value, shown->warns, shown->help);
    WidgetSync::setVisible(line, shown.has_value());
}
}

StatsHeader::StatsHeader(QWidget *parent)
    : QAbstractButton(parent)
    , m_chevron(new QLabel(this))
{
    setObjectName(QStringLiteral("statsHeader"));
    // The title is a child label and the button has no text of its own, so assistive tools need
    // the name given here.
    setAccessibleName(QStringLiteral("Stats"));
    setCursor(Qt::PointingHandCursor);
    QLabel *title = SectionHeader::card(this, QStringLiteral("STATS"));
    m_chevron->setObjectName(QStringLiteral("chevron"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    row->addStretch(1);
    showOpen(true);
}

void StatsHeader::showOpen(bool open)
{
    const QString symbol = open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    // The symbol's name is kept as a property to spare drawing the same pixmap again. On the first
    // call the property is unset and reads as empty, so the first chevron is drawn.
    if (m_chevron->property("symbol").toString() == symbol)
        return;
    m_chevron->setPixmap(
        Symbol::pixmap(symbol, ColorRole::Secondary, Typography::pixelSize(TextStyle::Caption) + 2, devicePixelRatioF()));
    m_chevron->setProperty("symbol", symbol);
}

void StatsHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FocusRing::paint(painter, this, rect(), 4);
}

QSize StatsHeader::sizeHint() const
{
    return layout()->sizeHint();
}

StatsSection::StatsSection(MeetingData *data, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_open(Preferences::statsOpen.value())
    , m_header(new StatsHeader(this))
    , m_body(new SteadyColumn(8, this))
    , m_heard(new StatsLine(QStringLiteral("Heard"), m_body))
    , m_skipped(new StatsLine(QStringLiteral("Skipped"), m_body))
    , m_speech(new StatsLine(QStringLiteral("Speech model"), m_body))
    , m_translator(new StatsLine(QStringLiteral("Translator"), m_body))
{
    setObjectName(QStringLiteral("statsSection"));
    m_body->setObjectName(QStringLiteral("statsBody"));
    for (StatsLine *line : {m_heard, m_skipped, m_speech, m_translator}) {
        line->hide();
        m_body->addWidget(line);
    }

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(m_header);
    stack->addWidget(m_body);
    stack->addStretch(1);

    connect(m_header, &QAbstractButton::clicked, this, &StatsSection::toggle);
    connect(m_data, &MeetingData::statusChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_data, &MeetingData::targetsChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void StatsSection::toggle()
{
    m_open = !m_open;
    Preferences::statsOpen.set(m_open);
    refresh();
}

void StatsSection::refresh()
{
    m_header->showOpen(m_open);
    WidgetSync::setVisible(m_body, m_open);
    // A closed body keeps its old figures; toggle() refreshes on opening, so they are renewed in
    // the same call that shows them.
    if (!m_open)
        return;

    const std::optional<EngineStatus> &status = m_data->status();
    const MeetingStatistics::Meeting meeting = MeetingStatistics::meeting(status);
    showLine(m_heard, meeting.heard);
    showLine(m_skipped, meeting.skipped);
    showLine(m_speech, meeting.speechModel);
    showLine(m_translator, meeting.translator);

    const QStringList codes = m_data->targets();
    placeLanguages(codes);
    for (LanguageStats *language : std::as_const(m_languages))
        language->setStatus(status, m_data->listeners(language->code()));
}

// Reuses the blocks of languages that stay, makes the new ones and deletes the rest. With blocks
// [fr, de] and codes [de, es], de is taken over, es is made, and fr, left behind in m_languages,
// is deleted; the list becomes [de, es].
void StatsSection::placeLanguages(const QStringList &codes)
{
    QList<LanguageStats *> placed;
    for (const QString &code : codes) {
        const auto held = std::find_if(m_languages.begin(), m_languages.end(),
                                       [&](LanguageStats *language) { return language->code() == code; });
        if (held != m_languages.end()) {
            placed << *held;
            // Taking a reused block out is what marks the remaining ones as gone.
            m_languages.erase(held);
        } else {
            placed << new LanguageStats(code, m_body);
        }
    }
    for (LanguageStats *gone : std::as_const(m_languages))
        delete gone;
    m_languages = placed;
    // The blocks follow the four lines, in the targets' order.
    const int first = m_body->indexOf(m_translator) + 1;
    // Blocks are placed from front to back, and one already at its index is not touched: with the
    // translator at 3, they take 4, 5 and so on.
    for (int i = 0; i < m_languages.size(); ++i) {
        if (m_body->indexOf(m_languages[i]) != first + i)
            m_body->insertWidget(first + i, m_languages[i]);
    }
}
