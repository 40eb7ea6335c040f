/*
 * Switches a stacked layout between the console and the first-run page, going by the profile's
 * setupDone. Profile changes, package changes and a sign-out schedule refresh() through
 * QueuedRefresh, while the constructor and setConsole call it directly. refresh() is where a flow
 * is created and the page is picked; restartFirstRun only drops the old flow and leaves the rest
 * to it.
 */
#include "app/RootView.h"

#include "core/AppModel.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/WindowVisibility.h"
#include "ui/main/MainView.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/shared/DownloadBar.h"

#include <QStackedLayout>
#include <QVBoxLayout>

RootView::RootView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_stack(new QStackedLayout(this))
    , m_firstRunPage(new QWidget(this))
    , m_firstRunLayout(new QVBoxLayout(m_firstRunPage))
    , m_downloads(new DownloadBar(m_firstRunPage))
{
    setObjectName(QStringLiteral("rootView"));
    m_firstRunPage->setObjectName(QStringLiteral("firstRunPage"));
    m_firstRunLayout->setContentsMargins(0, 0, 0, 0);
    m_firstRunLayout->setSpacing(0);
    m_firstRunLayout->addWidget(m_downloads);
    m_stack->addWidget(m_firstRunPage);
    setConsole(new MainView(&m_model));

    connect(m_downloads, &DownloadBar::retryRequested, this, [this] { m_model.downloadNeeded(); });
    connect(&m_model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    connect(&m_model, &AppModel::signedOut, this, &RootView::restartFirstRun);
    connect(m_model.engine(), &PublishedEngine::packagesChanged, m_refresh, &QueuedRefresh::schedule);

    auto *visibility = new WindowVisibility(this);
    connect(visibility, &WindowVisibility::changed, this, [this](bool visible) { m_model.setMainWindowVisible(visible); });
    refresh();
}

void RootView::setConsole(QWidget *view)
{
    // Deleting the old console also takes it out of the stack. On the constructor's call there is
    // none yet, and deleting null does nothing.
    delete m_console;
    m_console = view;
    m_stack->insertWidget(0, view);
    refresh();
}

void RootView::restartFirstRun()
{
    // A flow on screen belongs to the congregation left: a fresh one starts at its first step.
    if (m_firstRun) {
        // Hidden at once, because deleteLater() waits for the event loop. Clearing the pointer is
        // what lets refresh() build a new flow.
        m_firstRun->hide();
        m_firstRun->deleteLater();
        m_firstRun = nullptr;
    }
    m_refresh->schedule();
}

bool RootView::showsConsole() const
{
    return m_console && m_stack->currentWidget() == m_console;
}

void RootView::refresh()
{
    const bool settingUp = !m_model.profile().setupDone;
    if (settingUp && !m_firstRun) {
        m_firstRun = new OnboardingView(&m_model);
        m_firstRunLayout->addWidget(m_firstRun, 1);
    } else if (!settingUp && m_firstRun) {
        m_firstRun->hide();
        m_firstRun->deleteLater();
        m_firstRun = nullptr;
    }
    QWidget *wanted = settingUp ? m_firstRunPage : m_console.data();
    if (wanted && m_stack->currentWidget() != wanted)
        m_stack->setCurrentWidget(wanted);
    // The strip sits on the first-run page, so it is fed only while that page is wanted.
    if (settingUp)
        m_downloads->setDownloads(m_model.downloads());
}
