/*
 * Shows either the running meeting (a capsule, a clock and an engine notice) or, when none runs,
 * how ready the engine is. refresh() picks the face from the model and keeps m_started, the start
 * time last seen, which decides whether the one-second timer may run. The timer is meant for a
 * visible widget with m_started set: refresh(), showEvent() and hideEvent() start and stop it
 * between them, and tick() rewrites the clock.
 */
#include "ui/main/topbar/MeetingState.h"

#include "core/AppModel.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <cstdio>

MeetingState::MeetingState(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_live(new QWidget(this))
    , m_capsule(new QLabel(QStringLiteral("LIVE"), m_live))
    , m_clock(new QLabel(m_live))
    , m_notice(
          new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), ColorRole::Red, TextStyle::Body, m_live))
    , m_idle(new SymbolLabel(QStringLiteral("hourglass"), QStringLiteral("Starting…"), ColorRole::Secondary, TextStyle::Body,
                             this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("meetingState"));
    m_live->setObjectName(QStringLiteral("live"));
    m_capsule->setObjectName(QStringLiteral("liveCapsule"));
    m_clock->setObjectName(QStringLiteral("clock"));
    m_notice->setObjectName(QStringLiteral("engineNotice"));
    m_idle->setObjectName(QStringLiteral("readiness"));
    m_capsule->setTextFormat(Qt::PlainText);
    Typography::apply(m_capsule, TextStyle::Caption, QFont::Bold);
    m_capsule->setAlignment(Qt::AlignCenter);
    m_capsule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_capsule->setFixedHeight(QFontMetrics(m_capsule->font()).height() + 6);
    m_clock->setTextFormat(Qt::PlainText);
    Typography::apply(m_clock, TextStyle::Body);
    ColorRoles::apply(m_clock, ColorRole::Secondary);

    auto *liveRow = new QHBoxLayout(m_live);
    liveRow->setContentsMargins(0, 0, 0, 0);
    liveRow->setSpacing(8);
    liveRow->addWidget(m_capsule, 0, Qt::AlignVCenter);
    liveRow->addWidget(m_clock, 0, Qt::AlignVCenter);
    liveRow->addWidget(m_notice, 0, Qt::AlignVCenter);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_live);
    row->addWidget(m_idle);

    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MeetingState::tick);
    refresh();
}

bool MeetingState::live(const std::optional<EngineStatus> &status)
{
    // A missing status, client or live flag counts as not live.
    return status && status->engine.client && status->engine.client->live.value_or(false);
}

// Formats whole seconds, as m:ss below an hour and h:mm:ss from there on: 65000 ms gives "1:05",
// and 3725000 ms is 3725 s and gives "1:02:05". Fractions are dropped, and a negative time shows
// as "0:00".
QString MeetingState::elapsed(std::chrono::milliseconds time)
{
    const long long seconds = std::max(0LL, static_cast<long long>(time.count() / 1000));
    char text[32];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return QString::fromLatin1(text);
}

void MeetingState::refresh()
{
    const bool running = m_model->meetingRunning();
    const std::optional<QString> notice = m_model->engineNotice();
    WidgetSync::setVisible(m_live, running);
    WidgetSync::setVisible(m_idle, !running);
    if (running) {
        const bool isLive = live(m_model->engine()->status());
        // The style sheet is set again just when the live state differs from the one last shown,
        // which spares restyling on other refreshes. Red means live, orange a meeting that runs
        // without being live.
        if (m_capsuleLive != isLive) {
            m_capsuleLive = isLive;
            const ColorRole role = isLive ? ColorRole::Red : ColorRole::Orange;
            const int radius = m_capsule->height() / 2;
            m_capsule->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px;"
                                                    " padding: 0px 8px; }")
                                         .arg(ColorRoles::color(role).name())
                                         .arg(radius));
            m_capsule->setProperty("colorRole", ColorRoles::name(role));
        }
        const std::optional<QDateTime> &started = m_model->meetingStarted();
        // A new start time is shown at once, as the first timeout comes a second later. In a
        // hidden widget the time is merely stored, and showEvent() starts the clock.
        if (started != m_started) {
            m_started = started;
            if (started && isVisible()) {
                tick();
                m_timer->start();
            }
        }
        WidgetSync::setVisible(m_clock, started.has_value());
        // The meeting keeps its face while the engine does not answer: it may well go on.
        if (notice)
            m_notice->setText(*notice);
        WidgetSync::setVisible(m_notice, notice.has_value());
    } else {
        // Forgetting the start makes the next meeting's start count as a change, so its clock gets
        // going.
        m_started.reset();
        // A notice outranks readiness, which is looked at when the engine is running; other engine
        // states show as starting.
        if (notice) {
            m_idle->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
            m_idle->setText(*notice);
            m_idle->setRole(ColorRole::Red);
        } else if (m_model->engine()->state().kind() == PublishedEngine::State::Running) {
            // With the engine running, a start is possible exactly when nothing blocks it.
            const int problems = m_model->problems();
            if (problems == 0) {
                m_idle->setSymbol(QStringLiteral("checkmark.circle.fill"));
                m_idle->setText(QStringLiteral("Ready"));
                m_idle->setRole(ColorRole::Green);
            } else {
                m_idle->setSymbol(QStringLiteral("exclamationmark.circle.fill"));
                m_idle->setText(problems == 1 ? QStringLiteral("1 thing to fix")
                                              : QString::asprintf("%lld things to fix", static_cast<long long>(problems)));
                m_idle->setRole(ColorRole::Orange);
            }
        } else {
            m_idle->setSymbol(QStringLiteral("hourglass"));
            m_idle->setText(QStringLiteral("Starting…"));
            m_idle->setRole(ColorRole::Secondary);
        }
    }
    // Covers the meeting's end as well as a running meeting that has no start time.
    if (!m_started || !running)
        m_timer->stop();
}

void MeetingState::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up after being hidden: the clock is corrected before the first timeout. The check on
    // the timer keeps a running one from being restarted.
    if (m_started && !m_timer->isActive()) {
        tick();
        m_timer->start();
    }
}

void MeetingState::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nobody sees the clock now; m_started stays, so showEvent() can resume it.
    m_timer->stop();
}

void MeetingState::tick()
{
    // The time is asked of the model and not counted here, so late or missed timeouts add no
    // error. Without a time the clock keeps its text.
    if (const std::optional<std::chrono::milliseconds> time = m_model->meetingElapsed())
        WidgetSync::setSteadyText(m_clock, elapsed(*time));
}
