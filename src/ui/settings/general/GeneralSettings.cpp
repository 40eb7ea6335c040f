/*
 * Builds the general pane's two sections and keeps their controls equal to the state they stand
 * for. The consent, the send button and the dev updates notice are set by refresh() from the
 * profile and a preference, while the login checkbox is set by showAtLogin() from the system's
 * entry. A user's click writes to the owner of the state first and then reads it back, so the
 * controls hold no truth of their own. Both readers also run each time the pane is shown.
 */
#include "ui/settings/general/GeneralSettings.h"

#include "base/Preferences.h"
#include "core/AppModel.h"
#include "system/LoginItem.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SettingsForm.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/general/SendLogsSheet.h"
#include "ui/shared/HelpLinks.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

GeneralSettings::GeneralSettings(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_atLogin(new QCheckBox(QStringLiteral("Open Vorlune when this Mac starts")))
    , m_share(new QCheckBox(QStringLiteral("Share diagnostic logs with Vorlune support")))
    , m_sendLogs(new QPushButton(QStringLiteral("Send logs to support…")))
    , m_devUpdates(new SymbolLabel(QStringLiteral("hammer"), QStringLiteral("Dev updates on"), ColorRole::Secondary))
{
    setObjectName(QStringLiteral("generalSettings"));

    auto *thisMac = new FormSection(QStringLiteral("This Mac"), QString(), this);
    thisMac->setObjectName(QStringLiteral("thisMac"));
    m_atLogin->setObjectName(QStringLiteral("openAtLogin"));
    thisMac->addRow(m_atLogin);

    auto *help = new FormSection(QStringLiteral("About and help"), QString(), this);
    help->setObjectName(QStringLiteral("aboutAndHelp"));
    m_share->setObjectName(QStringLiteral("shareLogs"));
    auto *shareDetail = new QLabel(
        QStringLiteral(
            "Technical details only: errors, timings, microphone level, languages, delays and versions. Never anything "
            "that was said, recognised, translated or spoken. Kept 30 days."),
        help);
    shareDetail->setObjectName(QStringLiteral("shareLogsDetail"));
    shareDetail->setTextFormat(Qt::PlainText);
    shareDetail->setWordWrap(true);
    Typography::apply(shareDetail, TextStyle::Callout);
    ColorRoles::apply(shareDetail, ColorRole::Secondary);
    // Under the toggle's title, past its box.
    shareDetail->setContentsMargins(22, 0, 0, 0);
    m_sendLogs->setObjectName(QStringLiteral("sendLogs"));
    m_sendLogs->setToolTip(QStringLiteral("Send the last 7 days of diagnostic logs now, with a note on what went wrong"));
    m_devUpdates->setObjectName(QStringLiteral("devUpdates"));
    // Names the preference's key and the settings file it lives in, as this pane has no switch for
    // it.
    WidgetSync::setToolTip(m_devUpdates,
                           QStringLiteral("This Mac also gets test builds. Turn off: remove ") + Preferences::devUpdates.name()
                               + QStringLiteral(" from ") + Preference<bool>::settings().fileName());
    help->addRow(m_share);
    help->addRow(shareDetail);
    help->addRow(m_sendLogs, Qt::AlignLeft);
    // The links keep their own spacing, as in the welcome page's footer.
    help->addRow(new HelpLinks(help), Qt::AlignLeft);
    help->addRow(m_devUpdates, Qt::AlignLeft);

    auto *form = new SettingsForm(this);
    form->add(thisMac);
    form->add(help);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(form);

    // Both checkboxes use clicked, which setChecked() does not emit, so only a user's action
    // writes to the login entry or the profile.
    connect(m_atLogin, &QCheckBox::clicked, this, &GeneralSettings::setAtLogin);
    connect(m_share, &QCheckBox::clicked, this, [this](bool on) {
        m_model->setShareLogs(on);
        // Reads the profile back, so the tick shows what the model holds now and not merely what
        // was pressed.
        refresh();
    });
    connect(m_sendLogs, &QPushButton::clicked, this, &GeneralSettings::openSendLogs);
    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);

    // Sets the profile's controls before the first show. The login checkbox waits for showEvent().
    refresh();
}

void GeneralSettings::setAtLogin(bool on)
{
    LoginItem::set(on);
    // The entry as it now is: a write the system refused shows as it was.
    showAtLogin();
}

void GeneralSettings::showAtLogin()
{
    const bool on = LoginItem::isOn();
    if (m_atLogin->isChecked() != on) {
        // Correcting the tick is not a user's choice, so no signal of the checkbox leaves while it
        // is set.
        const QSignalBlocker blocker(m_atLogin);
        m_atLogin->setChecked(on);
    }
}

SendLogsSheet *GeneralSettings::sendLogsSheet() const
{
    // Null before the first opening and again once the sheet is deleted, as QPointer clears
    // itself.
    return m_sheet;
}

void GeneralSettings::openSendLogs()
{
    // One sheet at a time, and none before set-up is done. refresh() disables the button by the
    // same profile flag.
    if (m_sheet || !m_model->profile().setupDone)
        return;
    m_sheet = new SendLogsSheet(m_model, this);
    // Closing deletes the sheet, which empties m_sheet and lets the next press build a new one.
    // Without this the closed sheet would stay in m_sheet and block every later opening.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void GeneralSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The autostart entry (which finishing set-up writes too, and the desktop may change) and the
    // test channel's preference are written outside this pane: read them whenever the pane shows.
    showAtLogin();
    refresh();
}

void GeneralSettings::refresh()
{
    const Profile &profile = m_model->profile();
    if (m_share->isChecked() != profile.shareLogs) {
        const QSignalBlocker blocker(m_share);
        m_share->setChecked(profile.shareLogs);
    }
    // Keep this in step with the check in openSendLogs(), or an enabled button would do nothing.
    m_sendLogs->setEnabled(profile.setupDone);
    WidgetSync::setVisible(m_devUpdates, Preferences::devUpdates.value());
}
