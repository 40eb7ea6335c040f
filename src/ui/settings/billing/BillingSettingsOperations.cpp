// What the billing pane asks of the congregation's account: the load, purchases, the payment watch,
// the saved card, automatic top-up and the account page. Each runs to its end even when the pane
// goes meanwhile; only what it shows needs the pane.
#include "ui/settings/billing/BillingSettings.h"

#include "base/TimeScale.h"
#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/settings/billing/BillingText.h"

#include <QPushButton>

#include <array>
#include <chrono>

namespace {
// The payment watch's waits before each billing refresh: nine polls over two minutes.
constexpr std::array<int, 9> watchDelays{2, 3, 5, 5, 10, 15, 20, 30, 30};

const QString enterCard = QStringLiteral("Enter the card on Stripe's page in your browser. It shows here within a minute.");
}

void BillingSettings::report(const std::optional<HubProblem> &problem)
{
    if (problem && problem->kind != HubProblem::Kind::SignedOut)
        setProblem(problem->text);
}

bool BillingSettings::linked() const
{
    return m_model->profile().setupDone && m_account->joined();
}

QCoro::Task<> BillingSettings::load()
{
    if (!linked())
        co_return;
    const QPointer<BillingSettings> self(this);
    co_await m_model->refreshBilling();
    if (!self || !linked())
        co_return;
    if (!m_account->billing())
        setProblem(BillingText::unreachable(), true);
    co_await m_account->loadHistory();
}

void BillingSettings::bundlePressed(const HubClient::Bundle &bundle)
{
    if (m_account->oneClick())
        confirmBuy(bundle);
    else
        buy(bundle.usd);
}

QString BillingSettings::confirmTitle(const HubClient::Bundle &bundle) const
{
    return BillingText::confirmBuyTitle(*m_account->billing(), bundle);
}

QString BillingSettings::confirmButton(const HubClient::Bundle &bundle) const
{
    return QStringLiteral("Buy for ") + BillingText::price(bundle.usd, m_account->billing()->discountPercent);
}

void BillingSettings::confirmBuy(const HubClient::Bundle &bundle)
{
    if (m_buyDialog || !m_account->billing())
        return;
    // A charge is never made by Return: only the button that names the price buys.
    auto *dialog = new Confirmation(QStringLiteral("Vorlune"), confirmTitle(bundle), confirmButton(bundle),
                                    Confirmation::Kind::Accept, this);
    dialog->setObjectName(QStringLiteral("confirmBuy"));
    dialog->actionButton()->setObjectName(QStringLiteral("confirm"));
    connect(dialog, &Confirmation::confirmed, this, [this, usd = bundle.usd] { buy(usd); });
    m_buyDialog = dialog;
    m_buyBundle = bundle;
    dialog->open();
}

void BillingSettings::closeStaleConfirmation()
{
    if (!m_buyDialog)
        return;
    // The operator is charged only the price on the button pressed: a dialog whose words no longer
    // hold (the discount ended, the bundle or the card went) closes, and the bundle is pressed anew.
    const std::optional<HubClient::Billing> &billing = m_account->billing();
    const bool holds = billing && m_account->oneClick() && billing->bundles.contains(m_buyBundle)
        && m_buyDialog->text() == confirmTitle(m_buyBundle)
        && m_buyDialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text() == confirmButton(m_buyBundle);
    if (!holds)
        m_buyDialog->reject();
}

QCoro::Task<> BillingSettings::buy(int usd)
{
    if (!m_account->joined() || m_account->buying())
        co_return;
    m_note.reset();
    setProblem(std::nullopt);
    const QPointer<BillingSettings> self(this);
    const HubAccount::Purchase purchase = co_await m_account->buy(usd, m_saveCard);
    if (!self || purchase.stale)
        co_return;
    m_note = purchase.note;
    report(purchase.problem);
    if (purchase.watch)
        watch();
    m_refresh->schedule();
}

void BillingSettings::watch()
{
    runWatch(++m_watchGeneration);
}

QCoro::Task<> BillingSettings::runWatch(quint64 generation)
{
    const QPointer<BillingSettings> self(this);
    const std::optional<HubClient::Billing> before = m_account->billing();
    for (const int seconds : watchDelays) {
        co_await TimeScale::sleep(std::chrono::seconds(seconds));
        if (!self || m_watchGeneration != generation)
            co_return;
        co_await m_model->refreshBilling();
        if (!self)
            co_return;
        if (m_account->billing() != before) {
            co_await load();
            co_return;
        }
    }
}

void BillingSettings::confirmRemove()
{
    if (m_removeDialog)
        return;
    auto *dialog = new Confirmation(QStringLiteral("Vorlune"), QStringLiteral("Remove the saved card?"),
                                    QStringLiteral("Remove card"), Confirmation::Kind::Destructive, this);
    dialog->setObjectName(QStringLiteral("confirmRemove"));
    dialog->setInformativeText(QStringLiteral("Buying will open Stripe's payment page again, and automatic top-up turns off."));
    dialog->actionButton()->setObjectName(QStringLiteral("confirm"));
    connect(dialog, &Confirmation::confirmed, this, [this] { removeCard(); });
    m_removeDialog = dialog;
    dialog->open();
}

QCoro::Task<> BillingSettings::addCard()
{
    if (!m_account->joined() || m_cardBusy)
        co_return;
    m_cardBusy = true;
    refresh();
    const QPointer<BillingSettings> self(this);
    const HubAttempt<QUrl> page = co_await m_account->cardSetup();
    if (!self || page.stale)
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
    co_await changeAndReload(&BillingSettings::m_cardBusy, [](HubAccount *account) { return account->removeCard(); });
}

void BillingSettings::autoChosen(bool enabled, int usd)
{
    setAuto(enabled, usd);
    // Until the hub has taken the change, the controls show the last billing answer.
    m_refresh->schedule();
}

QCoro::Task<> BillingSettings::setAuto(bool enabled, int usd)
{
    co_await changeAndReload(&BillingSettings::m_autoBusy,
                             [enabled, usd](HubAccount *account) { return account->setAutoTopUp(enabled, usd); });
}

QCoro::Task<> BillingSettings::changeAndReload(bool BillingSettings::*busy,
                                               std::function<QCoro::Task<std::optional<HubProblem>>(HubAccount *)> change)
{
    if (!m_account->joined() || this->*busy)
        co_return;
    this->*busy = true;
    refresh();
    const QPointer<BillingSettings> self(this);
    const std::optional<HubProblem> problem = co_await change(m_account);
    if (!self)
        co_return;
    this->*busy = false;
    report(problem);
    // The account announces nothing when the answer is unchanged: show the last one again either way.
    m_refresh->schedule();
}

QCoro::Task<> BillingSettings::openAccount()
{
    if (!m_account->joined() || m_opening)
        co_return;
    m_opening = true;
    refresh();
    const QPointer<BillingSettings> self(this);
    const std::optional<QUrl> page = co_await m_account->accountLink();
    if (!self)
        co_return;
    m_opening = false;
    if (page)
        watch();
    m_refresh->schedule();
}
