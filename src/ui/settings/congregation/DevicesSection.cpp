/*
 * Lists the account's computers, with the pairing countdown below them once there is a code, and
 * the buttons last. refresh() redraws it all from the account, m_pairingCode and m_request:
 * account changes reach it through m_refresh, while a new code, a busy change or the section being
 * shown call it directly. The one-second timer calls showCountdown() alone, so a tick leaves the
 * computers' rows untouched. Pairing codes and revocations share m_request, so either one makes
 * the whole section busy.
 */
#include "ui/settings/congregation/DevicesSection.h"

#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/congregation/CountdownNote.h"
#include "ui/settings/congregation/DeviceRow.h"
#include "ui/settings/congregation/PairingCountdown.h"
#include "ui/settings/congregation/RelativeDate.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

// Members are initialised in the order the header declares them, so m_countdown has to stay
// declared before m_code, m_note and m_expired, which take it as their parent.
DevicesSection::DevicesSection(AppModel *model, QWidget *parent)
    : FormSection(
        QStringLiteral("Devices"),
        QStringLiteral(
            "Add device shows a code to connect another Mac to this congregation. A revoked Mac stops publishing meetings at once."),
        parent)
    , m_account(model->hubAccount())
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_countdown(new QWidget(this))
    , m_code(textLine(m_countdown, QStringLiteral("pairingCode"), TextStyle::Body, ColorRole::Primary, LineWrap::OneLine))
    , m_note(new CountdownNote(m_countdown))
    , m_expired(
          textLine(m_countdown, QStringLiteral("pairingExpired"), TextStyle::Body, ColorRole::Secondary, LineWrap::OneLine))
    , m_add(new QPushButton(QStringLiteral("Add device"), this))
    , m_spinner(new ActivitySpinner(14, this))
    , m_buttons(new QWidget(this))
    , m_rowIcon(Symbol::pixmap(QStringLiteral("laptopcomputer"), ColorRole::Secondary, 20, devicePixelRatioF()))
    , m_rows([this](qint64 id) { return makeRow(id); })
    , m_request(new ViewOperation(this))
{
    setObjectName(QStringLiteral("devicesSection"));

    QFont codeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    codeFont.setPixelSize(40);
    codeFont.setBold(true);
    m_code->setFont(codeFont);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_expired->setText(QStringLiteral("That code has expired."));
    auto *countdown = new QVBoxLayout(m_countdown);
    countdown->setContentsMargins(0, 0, 0, 0);
    countdown->setSpacing(6);
    countdown->addWidget(m_code);
    countdown->addWidget(m_note);
    countdown->addWidget(m_expired);

    m_add->setObjectName(QStringLiteral("addDevice"));
    m_spinner->setObjectName(QStringLiteral("devicesSpinner"));
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_add);
    buttons->addWidget(m_spinner);
    buttons->addStretch(1);
    addRow(m_countdown);
    addRow(m_buttons);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &DevicesSection::showCountdown);
    connect(m_add, &QPushButton::clicked, this, &DevicesSection::addDevice);
    m_request->addControl(m_add);
    // Goes straight to refresh(), so the spinner and the rows' busy state follow the request;
    // account changes are scheduled on m_refresh instead.
    connect(m_request, &ViewOperation::busyChanged, this, &DevicesSection::refresh);
    connect(m_account, &HubAccount::accountChanged, m_refresh, &QueuedRefresh::schedule);
    // There is no code yet, so this first pass leaves the timer off and the countdown out of the
    // rows.
    refresh();
}

// The parts are independent: a computer with no version that was never seen gives just "added …",
// and one with nothing known gives an empty string. The creation date is used only when there is
// no last-seen time, and is turned into local time first, so its day can differ from the UTC day.
QString DevicesSection::detail(const Hub::Device &device, const QDateTime &now)
{
    QStringList parts;
    if (!device.appVersion.isEmpty())
        parts.append(QStringLiteral("Vorlune ") + device.appVersion);
    if (device.lastSeen)
        parts.append(QStringLiteral("last seen ") + RelativeDate::text(*device.lastSeen, now));
    else if (device.createdAt)
        parts.append(QStringLiteral("added ")
                     + QLocale().toString(device.createdAt->toLocalTime().date(), QStringLiteral("MMM d, yyyy")));
    return parts.join(QStringLiteral(" · "));
}

void DevicesSection::addDevice()
{
    m_request->start([account = m_account] { return account->pairingCode(); },
                     [this](const Hub::PairingCode &code) {
                         // Both values are set before refresh(), because showCountdown() reads
                         // m_expires as soon as m_pairingCode has a value. The refresh is also
                         // what puts m_countdown among the rows.
                         m_pairingCode = code.code;
                         m_expires = code.expires;
                         refresh();
                     });
}

bool DevicesSection::busy() const
{
    return m_request->busy();
}

void DevicesSection::setProblemLabel(QLabel *label)
{
    m_request->setErrorLabel(label);
}

void DevicesSection::confirmRevoke(const Hub::Device &device)
{
    auto *box = new Confirmation(QStringLiteral("Vorlune"), QStringLiteral("Revoke ") + device.name + u'?',
                                 QStringLiteral("Revoke"), Confirmation::Kind::Destructive, this);
    box->setObjectName(QStringLiteral("revokeConfirmation"));
    box->setInformativeText(QStringLiteral(
        "It stops publishing meetings at once (a meeting it is running ends). It can connect again with a new code."));
    box->actionButton()->setObjectName(QStringLiteral("confirmRevoke"));
    // The answer comes later, when the `device` reference may no longer hold, so the id is copied
    // for the handler.
    const qint64 id = device.id;
    connect(box, &Confirmation::confirmed, this, [this, id] { revoke(id); });
    box->open();
}

void DevicesSection::revoke(qint64 id)
{
    // There is no success handler: the list is drawn from the account alone, so a revoked computer
    // leaves it when the account no longer has it. The lambda returns the account's task and is no
    // coroutine itself, so the task does not depend on the lambda's captures.
    m_request->start([account = m_account, id] { return account->revokeDevice(id); });
}

// Qt already reports the widget as visible here, so refresh() can start the timer that hideEvent()
// stopped. It also brings the "last seen" texts up to date.
void DevicesSection::showEvent(QShowEvent *event)
{
    FormSection::showEvent(event);
    refresh();
}

void DevicesSection::hideEvent(QHideEvent *event)
{
    FormSection::hideEvent(event);
    // Nothing is lost while the timer is off: the time left is worked out from m_expires, not by
    // counting ticks.
    m_tick.stop();
}

void DevicesSection::refresh()
{
    showRows();
    showCountdown();
    WidgetSync::setVisible(m_spinner, busy());
}

void DevicesSection::showCountdown()
{
    // m_pairingCode is replaced but never cleared, so after the first code the button stays "New
    // code", also once that code has expired.
    const QString buttonText = m_pairingCode ? QStringLiteral("New code") : QStringLiteral("Add device");
    if (m_add->text() != buttonText)
        m_add->setText(buttonText);
    // The countdown ticks only while there is a code to count down and it can be seen.
    const bool ticking = m_pairingCode && isVisible();
    // The isActive() check matters: start() on a running timer begins its interval anew, so
    // frequent refreshes would keep putting off the next tick.
    if (ticking && !m_tick.isActive())
        m_tick.start();
    else if (!ticking && m_tick.isActive())
        m_tick.stop();
    if (!m_pairingCode)
        return;
    // With 65.4 s left this gives 65 and the note says 1:05; with 0.9 s left it gives 0, which
    // counts as expired, and the code and its note give way to m_expired.
    const qint64 left = PairingCountdown::secondsLeft(m_expires, Clock::steady());
    const bool expired = PairingCountdown::expired(left);
    WidgetSync::setVisible(m_code, !expired);
    WidgetSync::setVisible(m_note, !expired);
    WidgetSync::setVisible(m_expired, expired);
    if (expired)
        return;
    WidgetSync::setText(m_code, *m_pairingCode);
    m_note->setText(PairingCountdown::sentence(left));
}

// Builds the complete list for setRows() in display order. Without an account it holds just the
// countdown, if there is a code, and the buttons.
void DevicesSection::showRows()
{
    QList<QWidget *> rows;
    if (const std::optional<Hub::Account> &account = m_account->account()) {
        QList<qint64> ids;
        for (const Hub::Device &device : account->devices)
            ids.append(device.id);
        for (DeviceRow *row : m_rows.reconcile(ids, m_rows.rowsPerTurn))
            rows.append(row);
        // Taken once, so that every row's "last seen" is measured from the same moment.
        const QDateTime now = Clock::wall();
        QSet<qint64> presented;
        for (const Hub::Device &device : account->devices) {
            // The first entry of an id listed twice is the one shown.
            if (presented.contains(device.id))
                continue;
            presented.insert(device.id);
            // A computer whose row has not been made yet has none to find; a later turn makes and
            // fills it.
            if (DeviceRow *row = m_rows.find(device.id))
                row->present(device, detail(device, now), busy());
        }
    }
    if (m_pairingCode)
        rows.append(m_countdown);
    rows.append(m_buttons);
    setRows(rows);
    // The rest of a long list comes in the next turns, from the account as it is then.
    if (!m_rows.complete())
        m_refresh->schedule();
}

DeviceRow *DevicesSection::makeRow(qint64 id)
{
    // The row is made from the id alone; showRows() fills it through present(). The signal carries
    // the device, so one slot serves all the rows.
    auto *row = new DeviceRow(id, m_rowIcon, this);
    connect(row, &DeviceRow::revokeClicked, this, &DevicesSection::confirmRevoke);
    return row;
}
