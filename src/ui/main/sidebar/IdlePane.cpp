/*
 * Shows the language selector in a scroll area and adds or removes a transcript below it as the
 * meeting data gains or loses its lines. A change of chunks schedules refresh(), which compares
 * the data with m_lastMeeting and touches the layout only when the two disagree. That pointer is
 * therefore also the record of which of the two layouts is in force.
 */
#include "ui/main/sidebar/IdlePane.h"

#include "core/AppModel.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SteadyScrollArea.h"
#include "ui/main/meeting/MeetingData.h"
#include "ui/main/transcript/TranscriptView.h"
#include "ui/shared/LanguageSelector.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

IdlePane::IdlePane(AppModel *model, MeetingData *data, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_data(data)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_scroll(new SteadyScrollArea(this))
    , m_selector(new LanguageSelector(model, LanguageSelector::Form{false, true, false}))
    , m_divider(new QFrame(this))
{
    setObjectName(QStringLiteral("idlePane"));
    m_selector->setMaximumWidth(760);
    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(0);
    centre->addWidget(m_selector, 1, Qt::AlignTop);
    centre->addStretch(0);
    m_scroll->setObjectName(QStringLiteral("languagesScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);

    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    m_divider->hide();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_scroll, 1);
    stack->addWidget(m_divider);

    connect(data, &MeetingData::chunksChanged, m_refresh, &QueuedRefresh::schedule);
    // Comes last because refresh() works on layout(), which is set only once the stack above
    // exists. It also picks up chunks that were there before the connection.
    refresh();
}

TranscriptView *IdlePane::lastMeeting() const
{
    return m_lastMeeting;
}

void IdlePane::refresh()
{
    const bool lines = !m_data->chunks().isEmpty();
    // Equal means the pane already matches: lines with a transcript, or neither. New chunks in a
    // transcript already shown change nothing here.
    if (lines == !m_lastMeeting.isNull())
        return;
    m_divider->setVisible(lines);
    if (lines) {
        m_scroll->setMaximumHeight(520);
        m_lastMeeting = new TranscriptView(QStringLiteral("Last meeting"), m_data, this);
        m_lastMeeting->setObjectName(QStringLiteral("lastMeeting"));
        layout()->addWidget(m_lastMeeting);
        // The stack holds the scroll area at 0, the divider at 1 and the transcript at 2. The
        // spare height moves from the selector to the transcript.
        static_cast<QVBoxLayout *>(layout())->setStretch(0, 0);
        static_cast<QVBoxLayout *>(layout())->setStretch(2, 1);
    } else {
        m_scroll->setMaximumHeight(QWIDGETSIZE_MAX);
        static_cast<QVBoxLayout *>(layout())->setStretch(0, 1);
        // The widget is deleted later, but the pointer is cleared now, so the next refresh() can
        // already tell that no transcript is shown.
        m_lastMeeting->hide();
        m_lastMeeting->deleteLater();
        m_lastMeeting.clear();
    }
}
