/*
 * Runs the first-run flow: it works out where to resume, shows one step's page at a time, and
 * finishes the setup. Nothing moves until the hub account's link has been read; resume then picks
 * the step and unlocks the buttons. Back and the main button go through move, a completed sign-in
 * through signedIn, and both end in setStep, which stores the step and has the page replaced. A
 * refresh only recomputes the buttons from the profile, the key state and the microphone
 * permission, so these can change without rebuilding the page.
 */
#include "ui/onboarding/OnboardingView.h"

#include "base/Preferences.h"
#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "core/OnboardingProgress.h"
#include "system/LoginItem.h"
#include "system/MicMonitor.h"
#include "ui/kit/DefaultButton.h"
#include "ui/kit/Divider.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SteadyScrollArea.h"
#include "ui/kit/WidgetSync.h"
#include "ui/onboarding/OnboardingFooter.h"
#include "ui/onboarding/OnboardingSteps.h"
#include "ui/onboarding/SignInStep.h"
#include "ui/shared/EngineFailedBanner.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Keeps a step that was never stored apart from any stored text, so OnboardingFlow::resumed is
// given the difference.
std::optional<QString> storedStep()
{
    if (!Preferences::onboardingStep.isSet())
        return std::nullopt;
    return Preferences::onboardingStep.value();
}
}

OnboardingView::OnboardingView(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_ownKey(Preferences::onboardingOwnKey.value())
    , m_scroll(new SteadyScrollArea(this))
    , m_column(new QVBoxLayout)
    , m_bottom(new QStackedWidget(this))
    , m_back(new QPushButton(QStringLiteral("Back"), this))
    , m_main(new QPushButton(this))
{
    setObjectName(QStringLiteral("onboarding"));

    auto *banner = new EngineFailedBanner(this);
    banner->follow(model);

    // The step's column: at most 620 wide, centred, 32 inside every edge, 16 between items.
    auto *page = new QWidget;
    auto *centred = new QHBoxLayout(page);
    centred->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget(page);
    columnWidget->setObjectName(QStringLiteral("stepColumn"));
    columnWidget->setMaximumWidth(620);
    columnWidget->setLayout(m_column);
    m_column->setContentsMargins(32, 32, 32, 32);
    m_column->setSpacing(16);
    m_column->addStretch(1);
    centred->addStretch(1);
    // A stretch of 100 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum of 620; the two sides then share the rest equally.
    centred->addWidget(columnWidget, 100);
    centred->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("stepScroll"));
    m_scroll->setWidget(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *footer = new OnboardingFooter(model, m_bottom);
    auto *buttons = new QWidget(m_bottom);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_back->setObjectName(QStringLiteral("back"));
    m_main->setObjectName(QStringLiteral("continue"));
    m_main->setDefault(true);
    row->addWidget(m_back);
    row->addStretch(1);
    row->addWidget(m_main);
    m_bottom->addWidget(footer);
    m_bottom->addWidget(buttons);
    m_bottomBar = new QWidget(this);
    auto *inset = new QVBoxLayout(m_bottomBar);
    inset->setContentsMargins(16, 16, 16, 16);
    inset->addWidget(m_bottom);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(banner);
    stack->addWidget(m_scroll, 1);
    stack->addWidget(Divider::line(this));
    stack->addWidget(m_bottomBar);

    DefaultButton::set(this, m_main);
    connect(m_back, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_main, &QPushButton::clicked, this, &OnboardingView::next);
    connect(m_model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_model, &AppModel::keyStateChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_model->mic(), &MicMonitor::permissionChanged, m_refresh, &QueuedRefresh::schedule);

    // Where the flow resumes depends on a stored device token: until the Keychain has answered
    // (at once, or once the operator unlocked it) no step and no buttons show.
    HubAccount *account = model->hubAccount();
    if (account->link() != HubAccount::Link::unread) {
        resume();
    } else {
        m_bottomBar->hide();
        connect(account, &HubAccount::linkChanged, this, &OnboardingView::resume, Qt::SingleShotConnection);
    }
}

// Sets m_step directly because setStep returns early when the step equals the current one, and the
// first page might then not appear. m_resumed must be true before showStep, whose refresh does
// nothing without it.
void OnboardingView::resume()
{
    m_step = OnboardingFlow::resumed(storedStep(), m_model->hubAccount()->link() == HubAccount::Link::joined, m_ownKey);
    m_resumed = true;
    WidgetSync::setVisible(m_bottomBar, true);
    showStep();
}

QList<OnboardingView::Step> OnboardingView::steps() const
{
    return OnboardingFlow::steps(m_ownKey);
}

bool OnboardingView::isLast() const
{
    return m_step == steps().constLast();
}

// Languages needs at least one spoken and one listener language, and the key step needs a key the
// model reports as Ok. A missing microphone permission does not hold the operator back; it only
// changes the button's title.
bool OnboardingView::canContinue() const
{
    switch (m_step) {
    case Step::languages:
        return !m_model->profile().speakers.isEmpty() && !m_model->profile().targets.isEmpty();
    case Step::claude:
        return m_model->keyState().kind() == KeyState::Kind::Ok;
    case Step::welcome:
    case Step::microphone:
        return true;
    }
    return true;
}

QString OnboardingView::buttonTitle() const
{
    if (isLast())
        return QStringLiteral("Open Vorlune");
    if (m_step == Step::microphone && m_model->mic()->permission() != MicMonitor::Permission::Authorized)
        return QStringLiteral("Skip for now");
    return QStringLiteral("Continue");
}

void OnboardingView::move(int offset)
{
    if (!m_resumed)
        return;
    const QList<Step> list = steps();
    const qsizetype index = list.indexOf(m_step);
    if (index < 0)
        return;
    // Clamps to 1 … size - 1, so the first entry is never returned to. In a list of four, Back
    // from index 1 gives max(1, min(0, 3)) = 1, and a step on from index 3 gives min(4, 3) = 3.
    // setStep then ignores the unchanged step, while the profile is still saved.
    const qsizetype wanted = std::max<qsizetype>(1, std::min<qsizetype>(index + offset, list.size() - 1));
    setStep(list.at(wanted));
    m_model->saveProfile(m_model->profile());
}

void OnboardingView::next()
{
    if (m_finished || !m_resumed)
        return;
    if (!isLast()) {
        move(+1);
        return;
    }
    // Set before the calls below, so a second click returns at the top and any refresh they cause
    // leaves the button disabled.
    m_finished = true;
    m_main->setEnabled(false);
    if (!LoginItem::isOn())
        LoginItem::set(true);
    OnboardingProgress::clear();
    m_model->finishSetup();
}

void OnboardingView::setStep(Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    Preferences::onboardingStep.set(OnboardingFlow::rawValue(step));
    showStep();
}

// The key choice must be in place before setStep, because steps() depends on it, and with it which
// step is last and what the main button says.
void OnboardingView::signedIn(bool ownKey)
{
    if (ownKey != m_ownKey) {
        m_ownKey = ownKey;
        Preferences::onboardingOwnKey.set(ownKey);
    }
    setStep(Step::languages);
}

void OnboardingView::showStep()
{
    // The old page may be the sign-in page whose signal led here, so it is still running:
    // deleteLater waits for the event loop instead of destroying the sender inside its own call.
    // Hiding it takes it out of the column at once.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = OnboardingSteps::create(m_step, m_model);
    m_content->setObjectName(QStringLiteral("step-") + OnboardingFlow::rawValue(m_step));
    if (auto *signIn = qobject_cast<SignInStep *>(m_content.data()))
        connect(signIn, &SignInStep::signedIn, this, &OnboardingView::signedIn);
    // Index 0 puts the page above the stretch added in the constructor, which keeps it at the top.
    m_column->insertWidget(0, m_content);
    // Index 0 is the download footer and 1 the row of buttons, in the order they were added to the
    // stack.
    m_bottom->setCurrentIndex(m_step == Step::welcome ? 0 : 1);
    refresh();
}

void OnboardingView::refresh()
{
    if (!m_resumed)
        return;
    const QList<Step> list = steps();
    // Back is hidden on the second entry, the lowest one that move can reach.
    WidgetSync::setVisible(m_back, m_step != list.at(1));
    if (m_main->text() != buttonTitle())
        m_main->setText(buttonTitle());
    m_main->setEnabled(canContinue() && !m_finished);
}
