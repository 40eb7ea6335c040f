/*
 * Shows the congregation's facts from the profile and, while set-up is done, the parts that work
 * with the hub account. Changes of the profile, the engine's status, the account, a running load
 * or a link save all schedule refresh(), which brings the whole pane in line with the model. It
 * also builds the account parts when set-up becomes done and drops them after a sign-out. The
 * pointers into those parts may be used only while m_connected is set. Signing out waits for a
 * meeting or a link save, and that is checked again when the question is answered.
 */
#include "ui/settings/congregation/CongregationSettings.h"

#include "base/AppPaths.h"
#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SettingsForm.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/congregation/DevicesSection.h"
#include "ui/settings/congregation/EmailsSection.h"
#include "ui/settings/congregation/ListenerLinkSection.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Plain text shows a name with markup characters as it is written; the text can be selected for
// copying.
QLabel *factLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}
}

CongregationSettings::CongregationSettings(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_account(model->hubAccount())
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_facts(new QFormLayout)
    , m_connectedPlace(nullptr)
    , m_signOut(nullptr)
{
    setObjectName(QStringLiteral("congregationSettings"));
    auto *form = new SettingsForm(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    auto *congregation = new FormSection(QStringLiteral("Congregation"), QString(), form);
    congregation->setObjectName(QStringLiteral("congregationFacts"));
    m_name = factLabel(QStringLiteral("factName"), congregation);
    m_stake = factLabel(QStringLiteral("factStake"), congregation);
    m_address = factLabel(QStringLiteral("factAddress"), congregation);
    m_server = factLabel(QStringLiteral("factServer"), congregation);
    m_facts->addRow(QStringLiteral("Name"), m_name);
    m_facts->addRow(QStringLiteral("Stake"), m_stake);
    m_facts->addRow(QStringLiteral("Address"), m_address);
    m_facts->addRow(QStringLiteral("Server"), m_server);
    congregation->addRow(m_facts);
    form->add(congregation);

    // Between the facts and the sign-out button.
    auto *connectedPlace = new QWidget(form);
    // The holder stays in the form even while empty, so buildConnected() can fill it later without
    // changing the order of the sections.
    m_connectedPlace = new QVBoxLayout(connectedPlace);
    m_connectedPlace->setContentsMargins(0, 0, 0, 0);
    form->add(connectedPlace);

    auto *signOutSection = new FormSection(QString(), QString(), form);
    m_signOut = new QPushButton(QStringLiteral("Sign this Mac out…"), signOutSection);
    m_signOut->setObjectName(QStringLiteral("signOut"));
    signOutSection->addRow(m_signOut);
    form->add(signOutSection);

    connect(m_signOut, &QPushButton::clicked, this, &CongregationSettings::confirmSignOut);
    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_account, &HubAccount::accountChanged, m_refresh, &QueuedRefresh::schedule);
    // Called last, since it touches the labels, the button and the holder made above. If set-up is
    // done it builds the account parts here; the pane isn't visible yet, so loading is left to
    // showEvent().
    refresh();
}

// Called by refresh() when set-up is done and no parts exist. Whatever it makes is a child of
// m_connected, so deleting that one widget removes the sections, the load operation, the problem
// line and the spinner together.
void CongregationSettings::buildConnected()
{
    // Made without a parent; adding it to the holder's layout at the end gives it one.
    m_connected = new QWidget;
    m_connected->setObjectName(QStringLiteral("connectedParts"));
    m_listenerLink = new ListenerLinkSection(m_model, m_connected);
    auto *emails = new EmailsSection(m_model, m_connected);
    auto *devices = new DevicesSection(m_model, m_connected);
    m_problem = textLine(m_connected, QStringLiteral("accountProblem"), TextStyle::Body, ColorRole::Red);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->hide();
    // Loads of the account of a congregation left end with these parts, unseen.
    m_loading = new ViewOperation(m_connected);
    connect(m_loading, &ViewOperation::busyChanged, m_refresh, &QueuedRefresh::schedule);
    // The account's operations show how they ended on one line: the last to end has it.
    m_loading->setErrorLabel(m_problem);
    emails->setProblemLabel(m_problem);
    devices->setProblemLabel(m_problem);
    m_spinner = new ActivitySpinner(14, m_connected);
    m_spinner->setObjectName(QStringLiteral("accountLoading"));
    auto *parts = new QVBoxLayout(m_connected);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(18);
    parts->addWidget(m_listenerLink);
    parts->addWidget(emails);
    parts->addWidget(devices);
    parts->addWidget(m_problem);
    parts->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_connectedPlace->addWidget(m_connected);
    // A save that starts or ends changes what signOutWaits() answers, so the sign-out button has
    // to be looked at again.
    connect(m_listenerLink, &ListenerLinkSection::savingChanged, m_refresh, &QueuedRefresh::schedule);
}

void CongregationSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // they don't load the account again.
    if (!event->spontaneous())
        load();
}

// Does nothing before set-up is done, as m_loading exists only with the connected parts. The
// operation is given the account pointer by value, and no member is touched after the co_await, so
// the pane isn't needed when the load ends.
QCoro::Task<> CongregationSettings::load()
{
    // What the load brings comes through the account's signals, its problem through the operation.
    if (m_model->profile().setupDone && m_connected)
        co_await m_loading->perform([account = m_account] { return account->loadAccount(); });
}

bool CongregationSettings::signOutWaits() const
{
    // The test of m_connected has to come first: after a sign-out m_listenerLink still holds the
    // address of a section that is going away.
    return m_model->meetingRunning() || (m_connected && m_listenerLink->saving());
}

// Only puts the question; the sign-out itself runs when the box reports that it was confirmed.
void CongregationSettings::confirmSignOut()
{
    auto *box = new Confirmation(QStringLiteral("Vorlune"),
                                 QStringLiteral("Sign this Mac out of ") + m_model->profile().name + u'?',
                                 QStringLiteral("Sign Out"), Confirmation::Kind::Destructive, this);
    box->setObjectName(QStringLiteral("signOutConfirmation"));
    box->setInformativeText(QStringLiteral(
        "It stops publishing meetings until it is connected again (with a code from Add device on another Mac, or e-mailed). The API key stays."));
    box->actionButton()->setObjectName(QStringLiteral("confirmSignOut"));
    // Kept so that refresh() can also disable the button in the open question; the QPointer turns
    // null once the box is deleted.
    m_signOutBox = box;
    connect(box, &Confirmation::confirmed, this, [this] {
        // A meeting (or a slug save) started while the question was open goes on: signing out would
        // restart the engine under it.
        if (!signOutWaits())
            m_model->signOut();
    });
    box->open();
}

void CongregationSettings::refresh()
{
    const Profile &profile = m_model->profile();
    WidgetSync::setText(m_name, profile.name);
    WidgetSync::setText(m_stake, profile.stake);
    // Hides the caption together with the value, so an empty stake leaves no bare "Stake" line.
    m_facts->setRowVisible(m_stake, !profile.stake.isEmpty());
    WidgetSync::setText(m_address, profile.address);
    WidgetSync::setText(m_server, AppPaths::hub().host());
    // A slug save answered after a sign-out would be lost: one waits for the other.
    const bool signOutable = !signOutWaits();
    if (m_signOut->isEnabled() != signOutable)
        m_signOut->setEnabled(signOutable);
    if (m_signOutBox && m_signOutBox->actionButton()->isEnabled() != signOutable)
        m_signOutBox->actionButton()->setEnabled(signOutable);

    if (!profile.setupDone) {
        // Signed out: what was loaded belongs to the congregation left, and goes with it.
        if (m_connected) {
            m_connected->hide();
            // Deletion waits for the event loop, since this may run while one of these parts is
            // still at work; hiding them first makes them vanish at once. Clearing the pointer
            // tells load() and signOutWaits() that they are gone, and lets a new set be built even
            // before the old one is deleted.
            m_connected->deleteLater();
            m_connected = nullptr;
        }
        // The lines below use pointers into the connected parts, so they must not be reached when
        // signed out.
        return;
    }
    if (!m_connected) {
        buildConnected();
        // Joined again while the pane is open: its account is loaded at once.
        if (isVisible())
            load();
    }
    WidgetSync::setVisible(m_listenerLink, !profile.slug.isEmpty());
    // The spinner stands for the first load only: once an account is there, a later load runs
    // without it.
    WidgetSync::setVisible(m_spinner, m_loading->busy() && !m_account->account());
}
