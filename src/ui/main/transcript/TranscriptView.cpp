/*
 * Puts together the transcript pane: a title row with a summary, the grid or a placeholder text,
 * and an activity log that a button opens below. Four data signals feed one queued refresh, and
 * refresh() rereads everything it shows from MeetingData, so it need not know which signal came.
 * The grid's answer on whether the lines were another list decides if the summary is worked out
 * again. The choice of columns and the summary text are functions of their arguments alone.
 */
#include "ui/main/transcript/TranscriptView.h"

#include "base/Format.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Divider.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/log/ActivityLog.h"
#include "ui/main/meeting/MeetingData.h"
#include "ui/main/transcript/TranscriptColumns.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

const QString TranscriptView::listeningText = QStringLiteral("Listening… what's said appears here with its translations.");
const QString TranscriptView::idleText = QStringLiteral("Press Start meeting. What's said appears here with its translations.");

TranscriptView::TranscriptView(const QString &title, MeetingData *data, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_title(new QLabel(title, this))
    , m_summary(new QLabel(this))
    , m_activity(new QToolButton(this))
    , m_body(new QStackedWidget(this))
    , m_empty(new QWidget(m_body))
    , m_emptyText(new QLabel(m_empty))
    , m_columns(new TranscriptColumns(m_body))
    , m_logDivider(Divider::line(this))
    , m_log(new ActivityLog(data, this))
{
    setObjectName(QStringLiteral("transcriptView"));
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    Typography::apply(m_title, TextStyle::Headline);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    Typography::apply(m_summary, TextStyle::Callout);
    ColorRoles::apply(m_summary, ColorRole::Secondary);
    m_activity->setObjectName(QStringLiteral("activityToggle"));
    m_activity->setText(QStringLiteral("Activity"));
    m_activity->setCheckable(true);
    Typography::apply(m_activity, TextStyle::Callout);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 16, 10);
    header->setSpacing(8);
    header->addWidget(m_title);
    header->addWidget(m_summary);
    header->addStretch(1);
    header->addWidget(m_activity);

    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto *icon = new QLabel(m_empty);
    icon->setObjectName(QStringLiteral("emptyIcon"));
    // The icon is rendered for the pixel ratio the widget has at construction.
    icon->setPixmap(Symbol::pixmap(QStringLiteral("text.bubble"), ColorRole::Tertiary, 36, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    Typography::apply(m_emptyText, TextStyle::Body);
    ColorRoles::apply(m_emptyText, ColorRole::Secondary);
    auto *emptyStack = new QVBoxLayout(m_empty);
    emptyStack->setSpacing(8);
    emptyStack->addStretch(1);
    emptyStack->addWidget(icon);
    emptyStack->addWidget(m_emptyText);
    emptyStack->addStretch(1);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_columns);

    // The log and its divider start hidden to match the unchecked button; from then on the toggled
    // handler keeps the three together.
    m_log->setFixedHeight(140);
    m_log->hide();
    m_logDivider->hide();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(header);
    stack->addWidget(Divider::line(this));
    // Only the body stretches, so opening the log takes its fixed 140 pixels from the grid rather
    // than from the title row.
    stack->addWidget(m_body, 1);
    stack->addWidget(m_logDivider);
    stack->addWidget(m_log);

    connect(m_activity, &QToolButton::toggled, this, [this](bool shown) {
        m_logDivider->setVisible(shown);
        m_log->setVisible(shown);
    });
    // The signals can share a loop because their pointers have one type; a signal with other
    // parameters would need its own connect.
    for (auto signal : {&MeetingData::chunksChanged, &MeetingData::statusChanged, &MeetingData::meetingTargetsChanged,
                        &MeetingData::targetsChanged})
        connect(m_data, signal, m_refresh, &QueuedRefresh::schedule);
    // Called directly so that the pane has its content before the first signal arrives.
    refresh();
}

void TranscriptView::refresh()
{
    const QList<Chunk> &chunks = m_data->chunks();
    const bool running = m_data->meetingRunning();
    WidgetSync::setText(m_emptyText, running ? listeningText : idleText);

    // Left empty when no meeting runs or no delays are reported, which clears the delays in the
    // column headers.
    QMap<QString, double> behind;
    if (running && m_data->status()->pipeline.behind_s)
        behind = *m_data->status()->pipeline.behind_s;
    // This runs even when there are no lines, so columns and delays are up to date once the grid
    // appears. The summary depends on the lines alone, so a change of status or targets does not
    // make it go through them again.
    if (m_columns->setLines(chunks, columns(running, m_data->meetingTargets(), m_data->targets()), behind))
        WidgetSync::setSteadyText(m_summary, summary(chunks));

    QWidget *shown = chunks.isEmpty() ? m_empty : static_cast<QWidget *>(m_columns);
    if (m_body->currentWidget() != shown)
        m_body->setCurrentWidget(shown);
}

// Pools the caption lags of all languages of all lines, so a line with three translated captions
// can count three times. Without a single lag the text stops after the number of sentences.
QString TranscriptView::summary(const QList<Chunk> &chunks)
{
    if (chunks.isEmpty())
        return QString();
    QList<double> lags;
    for (const Chunk &chunk : chunks) {
        for (const Chunk::Out &out : chunk.langs) {
            if (out.caption_lag)
                lags << *out.caption_lag;
        }
    }
    QString text = QString::number(chunks.size()) + QStringLiteral(" sentences");
    if (!lags.isEmpty()) {
        // The lag at index count / 2 of the sorted lags: the upper middle one for an even count.
        const auto middle = lags.begin() + lags.size() / 2;
        // Only the middle element has to be in its sorted place, so a full sort is not needed. For
        // 0.8, 3.1, 1.4 and 2.0 the index is 4 / 2 = 2, which gives 2.0. Reordering is harmless,
        // as the list is local.
        std::nth_element(lags.begin(), middle, lags.end());
        text += QStringLiteral(" · captions ") + Format::fixed(*middle, 1) + QStringLiteral(" s after the speaker pauses");
    }
    return text;
}

// After a meeting the grid keeps the languages that meeting had, even if the chosen targets
// change: with a meeting in "es" and targets now "de" and "fr", it shows "es" until the next one
// starts. While a meeting runs, or when none has left targets behind, the chosen targets apply.
QStringList TranscriptView::columns(bool meetingRunning, const QStringList &meetingTargets, const QStringList &targets)
{
    if (meetingRunning || meetingTargets.isEmpty())
        return targets;
    return meetingTargets;
}
