// What the billing pane asks of the hub: the load, purchases, the payment watch, the saved card,
// automatic top-up and the account page. Each runs to its end even when the pane goes meanwhile;
// only what it shows needs the pane.
#include "ui/settings/BillingSettings.h"

#include "base/TimeScale.h"
#include "core/AppModel.h"
#include "hub/HubClient.h"
#include "core/DeviceToken.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/settings/BillingText.h"
#include "ui/settings/HubAttempt.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>


#include <array>
#include <chrono>

namespace {
// The payment watch's waits before each billing refresh: nine polls over two minutes.
constexpr std::array<int, 9> watchDelays{2, 3, 5, 5, 10, 15, 20, 30, 30};

const QString bankConfirms = QStringLiteral(
    "Your bank wants to confirm this payment: finish it in your browser. The hours show here within a minute.");
const QString payInBrowser = QStringLiteral("Pay in your browser. The credit shows here within a minute.");
const QString enterCard = QStringLiteral("Enter the card on Stripe's page in your browser. It shows here within a minute.");

void openInBrowser(const QUrl &page)
{
    // The address may be a signed-in session: it goes to the browser and nowhere else.
    QDesktopServices::openUrl(page);
}

// A disconnected Mac is signed out, whether or not the pane that asked is still there.
void signOutWhenDisconnected(const std::optional<HubProblem> &problem, AppModel *model)
{
    if (model && problem && problem->kind == HubProblem::Kind::SignedOut)
        model->signOut();
}
}

// No problem leaves the line as it is, so callers clear an old one themselves. Being signed out
// isn't shown here: signOutWhenDisconnected() deals with it.
void BillingSettings::report(const std::optional<HubProblem> &problem)
{
    if (problem && problem->kind != HubProblem::Kind::SignedOut)
        setProblem(problem->text);
}

// Loads in two steps, billing through the model and then the history from the hub. The pane can go
// during either wait, so self is tested after each one before a member is touched.
QCoro::Task<> BillingSettings::load()
{
    const std::optional<QString> token = deviceToken();
    if (!m_model->profile().setupDone || !token)
        co_return;
    const QPointer<BillingSettings> self(this);
    const QPointer<AppModel> model(m_model);
    co_await m_model->refreshBilling();
    if (!self)
        co_return;
    if (!m_model->billing())
        setProblem(BillingText::unreachable(), true);

    const HubAttempt<HubClient::Usage> usage = co_await HubAttempts::attempt(HubClient::usage(*token));
    signOutWhenDisconnected(usage.problem, model);
    if (!self)
        co_return;
    // An attempt without a value carries a problem, which the branches below read unchecked. On
    // failure the meetings and charges loaded earlier stay and only the note changes; being signed
    // out leaves that too.
    if (usage.value) {
        m_meetings = usage.value->meetings;
        m_charges = usage.value->charges;
        m_historyNote.reset();
    } else if (usage.problem->kind == HubProblem::Kind::NotAvailable) {
        m_historyNote = QStringLiteral("The history is available after the next update.");
    } else if (usage.problem->kind != HubProblem::Kind::SignedOut) {
        m_historyNote = usage.problem->text;
    }
    m_refresh->schedule();
}

void BillingSettings::bundlePressed(const HubClient::Bundle &bundle)
{
    if (oneClick())
        confirmBuy(bundle);
    else
        buy(bundle.usd);
}

void BillingSettings::confirmBuy(const HubClient::Bundle &bundle)
{
    if (m_buyDialog || !m_model->billing())
        return;
    const HubClient::Billing &billing = *m_model->billing();
    auto *dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("confirmBuy"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setText(BillingText::confirmBuyTitle(billing, bundle));
    QPushButton *confirm = dialog->addButton(QStringLiteral("Buy for ") + BillingText::price(bundle.usd, billing.discountPercent),
                                             QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    dialog->setDefaultButton(confirm);
    // open() returns at once, so the amount is copied here: the bundle reference may be gone when
    // a button is clicked. A button other than confirm buys nothing.
    connect(dialog, &QMessageBox::buttonClicked, this, [this, confirm, usd = bundle.usd](QAbstractButton *clicked) {
        if (clicked == confirm)
            buy(usd);
    });
    m_buyDialog = dialog;
    dialog->open();
}

// Buys by one of two routes: a charge on the saved card when oneClick() holds, or else a payment
// page in the browser. A charge that needs its holder falls over to the page. The results collect
// in locals, because the pane may be gone by the time they are ready.
QCoro::Task<> BillingSettings::buy(int usd)
{
    const std::optional<QString> token = deviceToken();
    // The buttons are disabled while a purchase runs; this also holds against a second click
    // that arrived before they were.
    if (!token || m_buying)
        co_return;
    m_buying = usd;
    m_note.reset();
    setProblem(std::nullopt);
    // The spinner shows and the buttons are disabled before the first wait.
    refresh();

    const QPointer<BillingSettings> self(this);
    const QPointer<AppModel> model(m_model);
    std::optional<QString> note;
    std::optional<HubProblem> problem;
    bool watchAfter = false;
    if (oneClick()) {
        const HubAttempt<HubClient::TopUpResult> topUp
            = co_await HubAttempts::attempt(HubClient::topUp(usd, m_topUps.idFor(usd), *token));
        problem = topUp.problem;
        // Told true for a definite answer, whether charged or refused, and false only when the
        // outcome is unknown.
        if (self)
            m_topUps.answered(!(problem && problem->outcomeUnknown));
        if (topUp.value && topUp.value->kind == HubClient::TopUpResult::Kind::confirm) {
            openInBrowser(topUp.value->url);
            note = bankConfirms;
        } else if (topUp.value) {
            note = topUp.value->message;
        }
        // A charge whose answer was lost shows up by itself once the hub reports it.
        watchAfter = topUp.value || problem->outcomeUnknown;
    } else {
        const std::optional<HubClient::Billing> &billing = m_model->billing();
        // The choice counts only when the last billing answer allows saving a card; with no answer
        // yet, no saving is asked for.
        const bool saveCard = m_saveCard && billing && billing->canSaveCard;
        const HubAttempt<QUrl> page = co_await HubAttempts::attempt(HubClient::checkout(usd, saveCard, *token));
        problem = page.problem;
        if (page.value) {
            // Opened before self is checked, so closing the pane during the request doesn't lose
            // the payment page.
            openInBrowser(*page.value);
            note = payInBrowser;
            watchAfter = true;
        }
    }

    if (problem && problem->kind == HubProblem::Kind::NeedsCheckout) {
        // The saved card cannot be charged without its holder: the payment page takes over, and
        // keeps the card for next time.
        note = problem->text;
        // Shows the reason while the page is being fetched; m_buying is still set, so no second
        // purchase can start.
        if (self) {
            m_note = note;
            m_refresh->schedule();
        }
        const HubAttempt<QUrl> page = co_await HubAttempts::attempt(HubClient::checkout(usd, true, *token));
        // Replaces the NeedsCheckout problem: if the page comes, this is empty and report() shows
        // nothing, the note giving the reason; if it fails, the new failure is shown.
        problem = page.problem;
        if (page.value) {
            openInBrowser(*page.value);
            watchAfter = true;
        }
    }
    signOutWhenDisconnected(problem, model);
    if (!self)
        co_return;
    m_note = note;
    report(problem);
    if (watchAfter)
        watch();
    m_buying.reset();
    m_refresh->schedule();
}

void BillingSettings::watch()
{
    // Each new watch retires the last: with number 1 asleep, a second purchase makes the
    // generation 2, and number 1 ends when it wakes and compares.
    runWatch(++m_watchGeneration);
}

QCoro::Task<> BillingSettings::runWatch(quint64 generation)
{
    const QPointer<BillingSettings> self(this);
    // A copy, since refreshBilling() may replace the model's answer while later polls still need
    // the old one.
    const std::optional<HubClient::Billing> before = m_model->billing();
    // Summing the waits, the polls come 2, 5, 10, 15, 25, 40, 60, 90 and 120 seconds after the
    // start, plus the time the refreshes take.
    for (const int seconds : watchDelays) {
        co_await TimeScale::sleep(std::chrono::seconds(seconds));
        if (!self || m_watchGeneration != generation)
            co_return;
        co_await m_model->refreshBilling();
        if (!self)
            co_return;
        // Any difference in the billing answer ends the watch, not just the expected payment;
        // load() then brings the history up to date too. If nothing changes, the watch stops
        // silently after the last poll.
        if (m_model->billing() != before) {
            co_await load();
            co_return;
        }
    }
}

void BillingSettings::confirmRemove()
{
    if (m_removeDialog)
        return;
    auto *dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("confirmRemove"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setText(QStringLiteral("Remove the saved card?"));
    dialog->setInformativeText(QStringLiteral("Buying will open Stripe's payment page again, and automatic top-up turns off."));
    QPushButton *remove = dialog->addButton(QStringLiteral("Remove card"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirm"));
    dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(dialog, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton *clicked) {
        if (clicked == remove)
            removeCard();
    });
    m_removeDialog = dialog;
    dialog->open();
}

// Fetches the card page and then watches for the card to appear. The page opens even if the pane
// has gone; the note, the cleared problem and the watch come only with a page.
QCoro::Task<> BillingSettings::addCard()
{
    const std::optional<QString> token = deviceToken();
    if (!token || m_cardBusy)
        co_return;
    m_cardBusy = true;
    refresh();
    const QPointer<BillingSettings> self(this);
    const QPointer<AppModel> model(m_model);
    const HubAttempt<QUrl> page = co_await HubAttempts::attempt(HubClient::cardSetup(*token));
    if (page.value)
        openInBrowser(*page.value);
    signOutWhenDisconnected(page.problem, model);
    if (!self)
        co_return;
    m_cardBusy = false;
    report(page.problem);
    if (page.value) {
        m_note = enterCard;
        setProblem(std::nullopt);
        watch();
    }
    m_refresh->schedule();
}

QCoro::Task<> BillingSettings::removeCard()
{
    // Shares m_cardBusy with addCard(), so adding and removing a card can't overlap.
    co_await changeAndReload(&BillingSettings::m_cardBusy, [](QString token) { return HubClient::removeCard(token); });
}

void BillingSettings::autoChosen(bool enabled, int usd)
{
    // If setAuto() declines, for want of a token or because a change is running, the refresh below
    // still resets the controls.
    setAuto(enabled, usd);
    // Until the hub has taken the change, the controls show the last billing answer.
    m_refresh->schedule();
}

QCoro::Task<> BillingSettings::setAuto(bool enabled, int usd)
{
    co_await changeAndReload(&BillingSettings::m_autoBusy,
                             [enabled, usd](QString token) { return HubClient::setAutoTopUp(enabled, usd, token); });
}

// Runs one change at the hub and then reloads billing. The caller names the busy flag by member
// pointer, so card and top-up changes block only their own kind. The change is taken by value to
// stay alive in the coroutine's frame across the waits.
QCoro::Task<> BillingSettings::changeAndReload(bool BillingSettings::*busy, std::function<QCoro::Task<>(QString)> change)
{
    const std::optional<QString> token = deviceToken();
    if (!token || this->*busy)
        co_return;
    this->*busy = true;
    refresh();
    const QPointer<BillingSettings> self(this);
    const QPointer<AppModel> model(m_model);
    const std::optional<HubProblem> problem = co_await HubAttempts::attempt(change(*token));
    // Uses the guarded model rather than m_model, because the pane may have gone while the model
    // still needs the new billing.
    if (!problem && model)
        co_await model->refreshBilling();
    signOutWhenDisconnected(problem, model);
    if (!self)
        co_return;
    // Held through the billing reload, so another change of the same kind can't start before the
    // new answer is in.
    this->*busy = false;
    report(problem);
    // The model announces nothing when the answer is unchanged: show the last one again either way.
    m_refresh->schedule();
}

QCoro::Task<> BillingSettings::openAccount()
{
    const std::optional<QString> token = deviceToken();
    if (!token || m_opening)
        co_return;
    m_opening = true;
    refresh();
    const QPointer<BillingSettings> self(this);
    const QUrl page = co_await HubClient::accountLink(*token);
    openInBrowser(page);
    if (!self)
        co_return;
    m_opening = false;
    // A billing change made on the account page is noticed as a payment is, by the answer turning
    // different.
    watch();
    m_refresh->schedule();
}
