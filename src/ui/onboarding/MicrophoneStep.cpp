/*
 * Shows the block that fits the microphone permission, offers the log-sharing check box, and tells
 * the model when a level meter is on screen. The three blocks are built once and a refresh only
 * switches their visibility, so a permission change rebuilds nothing. Show, hide and destruction
 * all go through one counting method, which keeps the model's appeared and disappeared calls in
 * pairs. After construction each use of the model checks the guarded pointer first, so the page
 * can outlive it.
 */
#include "ui/onboarding/MicrophoneStep.h"

#include "core/AppModel.h"
#include "system/MicMonitor.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Divider.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/onboarding/StepTitle.h"
#include "ui/shared/MicMeter.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
QVBoxLayout *blockLayout(QWidget *block)
{
    // Passing the block to the constructor installs the layout on it and makes the block its
    // owner, so callers only add widgets.
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}
}

MicrophoneStep::MicrophoneStep(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_ask(new QWidget(this))
    , m_allowed(new QWidget(this))
    , m_blocked(new QWidget(this))
    , m_shareLogs(new QCheckBox(QStringLiteral("Share diagnostic logs with Vorlune support"), this))
{
    setObjectName(QStringLiteral("microphoneStep"));

    m_ask->setObjectName(QStringLiteral("askBlock"));
    auto *allow = new QPushButton(Symbol::icon(QStringLiteral("mic"), ColorRole::White, 16),
                                  QStringLiteral("Allow the microphone"), m_ask);
    allow->setObjectName(QStringLiteral("allowMicrophone"));
    allow->setMinimumSize(220, 32);
    // Works on a copy of the button's palette, so the accent fill and white text apply to this
    // button alone and the other roles keep their values.
    QPalette accent = allow->palette();
    accent.setColor(QPalette::Button, ColorRoles::color(ColorRole::Accent));
    accent.setColor(QPalette::ButtonText, Qt::white);
    allow->setPalette(accent);
    blockLayout(m_ask)->addWidget(allow, 0, Qt::AlignLeft);

    m_allowed->setObjectName(QStringLiteral("allowedBlock"));
    QVBoxLayout *allowed = blockLayout(m_allowed);
    allowed->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Microphone allowed"),
                                       ColorRole::Green, TextStyle::Body, m_allowed));
    QLabel *levelHint = textLine(m_allowed, QStringLiteral("levelHint"), TextStyle::Body, ColorRole::Secondary);
    levelHint->setText(QStringLiteral("Say something to check the level:"));
    allowed->addWidget(levelHint);
    auto *meter = new MicMeter(model->mic()->level(), m_allowed);
    meter->setMaximumWidth(400);
    allowed->addWidget(meter);

    m_blocked->setObjectName(QStringLiteral("blockedBlock"));
    QVBoxLayout *blocked = blockLayout(m_blocked);
    blocked->addWidget(new SymbolLabel(QStringLiteral("xmark.circle.fill"),
                                       QStringLiteral("The microphone is blocked for Vorlune."), ColorRole::Red,
                                       TextStyle::Body, m_blocked));
    // This platform has no privacy page to open: the button keeps its words and goes nowhere.
    auto *openSettings = new QPushButton(QStringLiteral("Open System Settings → Microphone"), m_blocked);
    openSettings->setObjectName(QStringLiteral("openSystemSettings"));
    openSettings->setEnabled(false);
    blocked->addWidget(openSettings, 0, Qt::AlignLeft);
    QLabel *comeBack = textLine(m_blocked, QStringLiteral("comeBack"), TextStyle::Callout, ColorRole::Secondary);
    comeBack->setText(QStringLiteral("Turn Vorlune on there, then come back."));
    blocked->addWidget(comeBack);

    m_shareLogs->setObjectName(QStringLiteral("shareLogs"));
    QLabel *shareNote = textLine(this, QStringLiteral("shareLogsNote"), TextStyle::Callout, ColorRole::Secondary);
    shareNote->setText(QStringLiteral("Technical details only: errors, timings, microphone level, languages, delays and "
                                      "versions. Never anything that was said, recognised, translated or spoken. Kept "
                                      "30 days. You can turn this off in Settings."));
    shareNote->setContentsMargins(24, 0, 0, 0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new StepTitle(
        QStringLiteral("Microphone"),
        QStringLiteral("Vorlune listens through this Mac's microphone, or a cable from the sound system. The sound itself "
                       "never leaves this Mac: only the words go out, as text, to be translated."),
        this));
    // The three blocks share the column: a box layout gives no room to a hidden widget, so only a
    // visible block takes space.
    column->addWidget(m_ask);
    column->addWidget(m_allowed);
    column->addWidget(m_blocked);
    column->addSpacing(4);
    column->addWidget(Divider::line(this));
    column->addSpacing(4);
    auto *share = new QVBoxLayout;
    share->setSpacing(2);
    share->addWidget(m_shareLogs);
    share->addWidget(shareNote);
    column->addLayout(share);
    column->addStretch(1);

    connect(allow, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        // Asks first and then tries the preview, without looking at the outcome here; a changed
        // permission arrives as permissionChanged, which refreshes the blocks.
        m_model->mic()->requestPermission();
        m_model->startMicPreview();
    });
    // Listens to clicked, which setChecked does not emit, so a refresh that sets the box never
    // writes to the profile.
    connect(m_shareLogs, &QCheckBox::clicked, this, [this](bool on) {
        if (m_model)
            m_model->setShareLogs(on);
        // Reads the box back from the profile, so it ends up showing the stored choice even if no
        // profileChanged followed.
        m_refresh->schedule();
    });
    // The operator may have changed the permission in another application, so coming back to this
    // one tries the preview again, though only while the page is visible.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible() && m_model)
            m_model->startMicPreview();
    });
    connect(model->mic(), &MicMonitor::permissionChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

MicrophoneStep::~MicrophoneStep()
{
    // Covers a page destroyed while still counted: once this destructor has run, a hide event from
    // the base class no longer reaches the override here. After an ordinary hide it does nothing.
    setCounted(false);
}

void MicrophoneStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setCounted(true);
}

void MicrophoneStep::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setCounted(false);
}

// Acts only on a change, so repeated events count once. Show, hide and then destruction pass true,
// false, false: one meterAppeared, one meterDisappeared, and the last call returns early because
// m_counted is already false. With the model gone there is nobody to tell, and the flag stays as
// it was.
void MicrophoneStep::setCounted(bool counted)
{
    if (counted == m_counted || !m_model)
        return;
    m_counted = counted;
    if (counted)
        m_model->meterAppeared();
    else
        m_model->meterDisappeared();
}

void MicrophoneStep::refresh()
{
    if (!m_model)
        return;
    const MicMonitor::Permission permission = m_model->mic()->permission();
    WidgetSync::setVisible(m_ask, permission == MicMonitor::Permission::NotDetermined);
    WidgetSync::setVisible(m_allowed, permission == MicMonitor::Permission::Authorized);
    // Denied and Restricted share one block, so in neither case does the page offer the button
    // that asks.
    WidgetSync::setVisible(m_blocked,
                           permission == MicMonitor::Permission::Denied || permission == MicMonitor::Permission::Restricted);
    // Keeps the box from emitting toggled while the profile's value is put in; the blocker lasts
    // until the end of the function.
    const QSignalBlocker blocker(m_shareLogs);
    m_shareLogs->setChecked(m_model->profile().shareLogs);
}
