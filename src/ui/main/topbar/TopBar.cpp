/*
 * Builds the top row and keeps it in step with the model. The model's changed signal goes to
 * m_refresh, whose callback is refresh(); that passes the update on to the start button, meeting
 * state and badge, then picks the meter and fills in the listener count and names itself. Two
 * meters share one stacked widget, so one shows at a time, and inputMeter() tells which.
 */
#include "ui/main/topbar/TopBar.h"

#include "core/AppModel.h"
#include "system/MicMonitor.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/topbar/ConnectionBadge.h"
#include "ui/main/topbar/MeetingState.h"
#include "ui/main/topbar/StartButton.h"
#include "ui/shared/MicMeter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Members are initialised in the order the header declares them; m_meters has to come before the
// two meters, which take it as their parent.
TopBar::TopBar(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_start(new StartButton(model, this))
    , m_state(new MeetingState(model, this))
    , m_meters(new QStackedWidget(this))
    , m_engineLevel(new LevelMeter(m_meters))
    , m_preview(new MicMeter(model->mic()->level(), m_meters))
    , m_listeners(new SymbolLabel(QStringLiteral("person.2.fill"), QString(), ColorRole::Secondary, TextStyle::Body, this))
    , m_badge(new ConnectionBadge(model, this))
    , m_name(new ElidedLabel(this))
    , m_stake(new ElidedLabel(this))
{
    setObjectName(QStringLiteral("topBar"));

    auto *micSymbol = new QLabel(this);
    micSymbol->setPixmap(Symbol::pixmap(QStringLiteral("mic.fill"), ColorRole::Secondary, 15, devicePixelRatioF()));
    m_engineLevel->setObjectName(QStringLiteral("engineLevel"));
    m_engineLevel->setAnimated(true);
    m_engineLevel->setOpaque(true);
    m_preview->setOpaque(true);
    m_preview->setObjectName(QStringLiteral("micMeter"));
    // The first widget added becomes the stack's current page, so the preview is current until
    // refresh() chooses.
    m_meters->addWidget(m_preview);
    m_meters->addWidget(m_engineLevel);
    m_meters->setFixedWidth(140);
    m_meters->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Width and height are both fixed, the height from the preview alone, so swapping the meters
    // does not move the rest of the row.
    m_meters->setFixedHeight(m_preview->sizeHint().height());
    auto *meter = new QHBoxLayout;
    meter->setSpacing(6);
    meter->addWidget(micSymbol);
    meter->addWidget(m_meters);

    m_listeners->setObjectName(QStringLiteral("listenerCount"));

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedHeight(22);

    m_name->setObjectName(QStringLiteral("congregationName"));
    m_name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Typography::apply(m_name, TextStyle::Headline);
    m_stake->setObjectName(QStringLiteral("congregationStake"));
    m_stake->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Typography::apply(m_stake, TextStyle::Caption);
    ColorRoles::apply(m_stake, ColorRole::Secondary);
    auto *congregation = new QVBoxLayout;
    congregation->setSpacing(1);
    congregation->addWidget(m_name);
    congregation->addWidget(m_stake);

    auto *gear = new QToolButton(this);
    gear->setObjectName(QStringLiteral("settingsButton"));
    gear->setIcon(Symbol::icon(QStringLiteral("gearshape"), ColorRole::Secondary, 18));
    gear->setIconSize(QSize(18, 18));
    gear->setAutoRaise(true);
    gear->setToolTip(QStringLiteral("Settings"));
    gear->setAccessibleName(QStringLiteral("Settings"));
    connect(gear, &QToolButton::clicked, this, [this] { m_model->openSettings(); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    row->addWidget(m_start);
    row->addWidget(m_state);
    row->addLayout(meter);
    row->addSpacing(12 - row->spacing());
    row->addStretch(1);
    row->addWidget(m_listeners);
    row->addWidget(m_badge, 0);
    row->addWidget(separator);
    row->addLayout(congregation, 0);
    row->addWidget(gear);
    // What gives way when the window narrows: the hub's name, then the congregation's.
    m_badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    // The direct refresh() after this fills the row at once instead of waiting for the model's
    // first change.
    connect(model, &AppModel::changed, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

// The cast from QWidget holds because the stack has only the two meters as pages and both are
// LevelMeters; a page of another type would break it.
LevelMeter *TopBar::inputMeter() const
{
    return static_cast<LevelMeter *>(m_meters->currentWidget());
}

void TopBar::refresh()
{
    const bool running = m_model->meetingRunning();
    m_start->refresh();
    m_state->refresh();
    m_badge->refresh();

    LevelMeter *meter = running ? m_engineLevel : static_cast<LevelMeter *>(m_preview);
    if (m_meters->currentWidget() != meter)
        m_meters->setCurrentWidget(meter);
    // Only a running meeting feeds the engine's meter, and a status without a level counts as -80.
    // Otherwise that page is hidden and keeps its last value.
    if (running) {
        const std::optional<EngineStatus> &status = m_model->engine()->status();
        m_engineLevel->setDb(status->pipeline.level_db.value_or(-80));
    }

    // %lld needs exactly a long long, hence the cast. The count is written without digit grouping:
    // 1200 becomes "1200 listening".
    m_listeners->setText(QString::asprintf("%lld", static_cast<long long>(m_model->listeners()))
                         + QStringLiteral(" listening"));
    m_listeners->setRole(running ? ColorRole::Primary : ColorRole::Secondary);

    m_name->setFullText(m_model->profile().name);
    m_stake->setFullText(m_model->profile().stake);
    // A hidden label takes no room in the layout, so without a stake the name stands alone.
    WidgetSync::setVisible(m_stake, !m_model->profile().stake.isEmpty());
}
