/*
 * Stacks the banners, top bar and download strip above the sidebar and a pane that shows one of
 * two views. Engine signals schedule refresh(), which copies the model's state into the widgets,
 * then lets showPane() swap the pane's view and followPreview() start or stop the microphone
 * preview. Separately, show and hide events keep this view's count as a level meter balanced in
 * the model.
 */
#include "ui/main/MainView.h"

#include "core/AppModel.h"
#include "system/MicMonitor.h"
#include "ui/kit/Banner.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/main/meeting/ModelMeetingData.h"
#include "ui/main/sidebar/IdlePane.h"
#include "ui/main/sidebar/Sidebar.h"
#include "ui/main/topbar/TopBar.h"
#include "ui/main/transcript/TranscriptView.h"
#include "ui/shared/DownloadBar.h"
#include "ui/shared/EngineFailedBanner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QVBoxLayout>

namespace {
QFrame *line(QFrame::Shape shape, QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(shape);
    divider->setFrameShadow(QFrame::Sunken);
    return divider;
}
}

MainView::MainView(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_data(new ModelMeetingData(model, this))
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_micWarning(new Banner(QStringLiteral("mic.slash.fill"), Banner::Tone::Strong, TextStyle::Headline, this))
    , m_failure(new EngineFailedBanner(this))
    , m_topBar(new TopBar(model, this))
    , m_downloads(new DownloadBar(this))
    , m_sidebar(new Sidebar(model, m_data, this))
    , m_pane(new QVBoxLayout)
{
    setObjectName(QStringLiteral("mainView"));
    m_micWarning->setObjectName(QStringLiteral("micWarning"));
    m_pane->setContentsMargins(0, 0, 0, 0);
    m_pane->setSpacing(0);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(m_sidebar);
    columns->addWidget(line(QFrame::VLine, this));
    // Nesting gives m_pane, created without a parent, its owner. As the only item with a stretch
    // factor it takes the width the sidebar leaves.
    columns->addLayout(m_pane, 1);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_micWarning);
    stack->addWidget(m_failure);
    stack->addWidget(m_topBar);
    stack->addWidget(line(QFrame::HLine, this));
    stack->addWidget(m_downloads);
    stack->addLayout(columns, 1);

    m_failure->follow(model);
    connect(m_downloads, &DownloadBar::retryRequested, this, [this] { m_model->downloadNeeded(); });
    for (auto signal : {&PublishedEngine::statusChanged, &PublishedEngine::packagesChanged, &PublishedEngine::settingsChanged})
        connect(model->engine(), signal, m_refresh, &QueuedRefresh::schedule);
    // Called directly, so that the pane has a view before the first signal arrives.
    refresh();
}

MainView::~MainView()
{
    // When QWidget's destructor hides the widget, hideEvent() of this class can no longer be
    // reached, so a count still held is given back here.
    if (m_meterCounted)
        m_model->meterDisappeared();
}

IdlePane *MainView::idlePane() const
{
    return m_idle;
}

TranscriptView *MainView::transcript() const
{
    return m_transcript;
}

void MainView::refresh()
{
    m_micWarning->setText(m_model->micWarning());
    m_downloads->setDownloads(m_model->downloads());
    const bool running = m_model->meetingRunning();
    showPane(running);
    followPreview(running);
}

void MainView::showPane(bool running)
{
    // The wanted view is there already: refreshes during a meeting keep the same transcript view
    // instead of building a new one.
    if (running ? !m_transcript.isNull() : !m_idle.isNull())
        return;
    QWidget *old = running ? static_cast<QWidget *>(m_idle) : static_cast<QWidget *>(m_transcript);
    if (old) {
        // Hidden and taken out of the layout now, because deleteLater() waits for the event loop
        // and the old view would share the pane with the new one until then.
        old->hide();
        m_pane->removeWidget(old);
        old->deleteLater();
    }
    if (running) {
        m_transcript = new TranscriptView(QStringLiteral("Transcript"), m_data, this);
        m_transcript->setObjectName(QStringLiteral("liveTranscript"));
        m_pane->addWidget(m_transcript);
    } else {
        m_idle = new IdlePane(m_model, m_data, this);
        m_pane->addWidget(m_idle);
    }
}

void MainView::followPreview(bool running)
{
    const std::optional<EngineSettings> &settings = m_model->engine()->settings();
    // Without settings the device counts as an empty name, so settings that arrive later with a
    // named device are a device change.
    const QString device = settings ? settings->settings.audio.input_device : QString();
    // On the first call neither value has a predecessor, so both tests are false and the preview
    // is left alone; the call only records where later changes start from.
    const bool runningChanged = m_running && *m_running != running;
    const bool deviceChanged = m_inputDevice && *m_inputDevice != device;
    m_running = running;
    m_inputDevice = device;
    if (runningChanged) {
        if (running)
            m_model->mic()->stop();
        else
            m_model->startMicPreview();
    }
    if (deviceChanged)
        m_model->startMicPreview();
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows and hides need not come in pairs: minimising sends a spontaneous hide that keeps the
    // count, and the show on restoring must not add a second one.
    if (!m_meterCounted) {
        m_meterCounted = true;
        m_model->meterAppeared();
    }
}

void MainView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window is hidden by the system; the window-visibility probe follows that.
    if (m_meterCounted && !event->spontaneous()) {
        m_meterCounted = false;
        m_model->meterDisappeared();
    }
}
