// What the billing pane asks of the congregation's account: the load, purchases, the payment watch,
// the saved card, automatic top-up and the account page. Each runs to its end even when the pane
// goes meanwhile; only what it shows needs the pane.
#include "ui/settings/billing/BillingSettings.h"

#include "base/TimeScale.h"
#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/ViewOperation.h"
#include "ui/settings/billing/BillingText.h"

#include <QPushButton>

#include <array>
#include <chrono>

namespace {
// The payment watch's waits before each billing refresh: nine polls over two minutes.
constexpr std::array<int, 9> watchDelays{2, 3, 5, 5, 10, 15, 20, 30, 30};

const QString enterCard = QStringLiteral("Enter the card on Stripe's page in your browser. It shows here within a minute.");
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
    co_await m_account->loadHistory();
}

void BillingSettings::bundlePressed(const Hub::Bundle &bundle)
{
    if (m_account->oneClick())
        confirmBuy(bundle);
    else
        buy(bundle.usd);
}

QString BillingSettings::confirmTitle(const Hub::Bundle &bundle) const
{
    return BillingText::confirmBuyTitle(*m_account->billing(), bundle);
}

QString BillingSettings::confirmButton(const Hub::Bundle &bundle) const
{
    return QStringLiteral("Buy for ") + BillingText::price(bundle.usd, m_account->billing()->discountPercent);
}

void BillingSettings::confirmBuy(const Hub::Bundle &bundle)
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
    const std::optional<Hub::Billing> &billing = m_account->billing();
    const bool holds = billing && m_account->oneClick() && billing->bundles.contains(m_buyBundle)
        && m_buyDialog->text() == confirmTitle(m_buyBundle)
        && m_buyDialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text() == confirmButton(m_buyBundle);
    if (!holds)
        m_buyDialog->reject();
}

QCoro::Task<> BillingSettings::buy(int usd)
{
    const QPointer<BillingSettings> self(this);
    // A plain function returning the work's task: g++ 12 may destroy a closure that is a temporary of
    // a co_await twice.
    return m_purchase->perform(
        [self, account = m_account, usd, saveCard = m_saveCard]() -> QCoro::Task<std::optional<Problem>> {
            if (!self || !account->joined())
                co_return std::nullopt;
            // What the last purchase said goes when the next one starts.
            self->m_note.reset();
            self->m_purchase->showError(std::nullopt);
            const HubAccount::Purchase purchase = co_await account->buy(usd, saveCard);
            if (!self || purchase.stale)
                co_return std::nullopt;
            self->m_note = purchase.note;
            if (purchase.watch)
                self->watch();
            co_return HubAttempts::shown(purchase.problem);
        });
}

void BillingSettings::watch()
{
    runWatch(++m_watchGeneration);
}

QCoro::Task<> BillingSettings::runWatch(quint64 generation)
{
    const QPointer<BillingSettings> self(this);
    const std::optional<Hub::Billing> before = m_account->billing();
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

void BillingSettings::addCard()
{
    const QPointer<BillingSettings> self(this);
    m_cardChange->start([self, account = m_account]() -> QCoro::Task<std::optional<Problem>> {
        const HubAttempt<QUrl> page = co_await account->cardSetup();
        if (!self || page.stale)
            co_return std::nullopt;
        if (page.value) {
            self->m_note = enterCard;
            self->watch();
        }
        co_return HubAttempts::shown(page.problem);
    });
}

void BillingSettings::removeCard()
{
    changeBilling(m_cardChange, [](HubAccount *account) { return account->removeCard(); });
}

void BillingSettings::autoChosen(bool enabled, int usd)
{
    changeBilling(m_autoChange, [enabled, usd](HubAccount *account) { return account->setAutoTopUp(enabled, usd); });
    // Until the hub has taken the change, the controls show the last billing answer.
    m_refresh->schedule();
}

void BillingSettings::changeBilling(ViewOperation *operation,
                                    std::function<QCoro::Task<std::optional<HubProblem>>(HubAccount *)> change)
{
    // The account announces nothing when the answer is unchanged: the refresh at the operation's
    // end shows the last one again either way.
    operation->start([account = m_account, change = std::move(change)]() -> QCoro::Task<std::optional<Problem>> {
        co_return HubAttempts::shown(co_await change(account));
    });
}

void BillingSettings::openAccount()
{
    const QPointer<BillingSettings> self(this);
    m_accountPage->start([self, account = m_account]() -> QCoro::Task<std::optional<Problem>> {
        // Without a signed-in link the plain page opens: nothing to tell either way.
        const std::optional<QUrl> page = co_await account->accountLink();
        if (self && page)
            self->watch();
        co_return std::nullopt;
    });
}
