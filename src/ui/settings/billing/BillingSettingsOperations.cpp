// What the billing pane asks of the congregation's account: the load, purchases, the saved card,
// automatic top-up and the account page. Each runs to its end even when the pane goes meanwhile;
// only what it shows needs the pane.
#include "ui/settings/billing/BillingSettings.h"

#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/ViewOperation.h"
#include "ui/settings/billing/BillingText.h"

#include <QPushButton>

namespace {
const QString enterCard = QStringLiteral("Enter the card on Stripe's page in your browser. It shows here within a minute.");
}

bool BillingSettings::linked() const
{
    return m_model->profile().setupDone && m_account->link() == HubAccount::Link::joined;
}

QCoro::Task<> BillingSettings::load()
{
    // What the load brings comes through the account's signals; nothing here resumes after it.
    if (linked()) {
        [[maybe_unused]] const Outcome<> loaded = co_await m_account->loadBilling();
    }
}

void BillingSettings::bundlePressed(const Hub::Bundle &bundle)
{
    // While the outcome of a lost top-up is unknown, only that purchase can be made: pressed again
    // at the price it had, it is asked like any purchase; another bundle hears of it first.
    const std::optional<TopUpRequest::Purchase> &unsettled = m_account->unsettledTopUp();
    if (unsettled && (unsettled->usd != bundle.usd || unsettled->discountPercent != m_account->billing()->discountPercent)) {
        askAboutLastPayment(*unsettled);
        return;
    }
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

void BillingSettings::askAboutLastPayment(const TopUpRequest::Purchase &unsettled)
{
    if (m_buyDialog)
        return;
    const QString price = BillingText::price(unsettled.usd, unsettled.discountPercent);
    auto *dialog = new Confirmation(QStringLiteral("Vorlune"), QStringLiteral("The last payment's outcome is not known yet."),
                                    QStringLiteral("Ask about the ") + price + QStringLiteral(" payment"),
                                    Confirmation::Kind::Accept, this);
    dialog->setObjectName(QStringLiteral("lastPaymentUnknown"));
    dialog->setInformativeText(QStringLiteral("Before another bundle, Vorlune asks the hub what became of the payment of ")
                               + price + QStringLiteral(". The card is charged for it at most once."));
    dialog->actionButton()->setObjectName(QStringLiteral("confirm"));
    connect(dialog, &Confirmation::confirmed, this, [this, usd = unsettled.usd] { buy(usd); });
    m_buyDialog = dialog;
    dialog->open();
}

void BillingSettings::closeStaleConfirmation()
{
    // The question about a lost payment holds until that purchase is asked again.
    if (!m_buyDialog || m_buyDialog->objectName() != QStringLiteral("confirmBuy"))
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
    if (!m_purchase->busy()) {
        // What the last purchase said goes when the next one starts. A lost top-up asked again is
        // charged at the price it was confirmed at.
        const std::optional<TopUpRequest::Purchase> &unsettled = m_account->unsettledTopUp();
        const std::optional<int> discount = m_account->billing() ? m_account->billing()->discountPercent : std::nullopt;
        m_buyingPrice = unsettled ? BillingText::price(unsettled->usd, unsettled->discountPercent)
                                  : BillingText::price(usd, discount);
        // A lost top-up is asked again on the card whatever the road is now.
        m_buyingByCard = unsettled || m_account->oneClick();
        m_note.reset();
        m_purchase->showError(std::nullopt);
    }
    return m_purchase->perform([account = m_account, usd, saveCard = m_saveCard] { return account->buy(usd, saveCard); },
                               [this](const QString &note) {
                                   m_note = note;
                                   m_refresh->schedule();
                               });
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
    m_cardChange->start([account = m_account] { return account->cardSetup(); },
                        [this] {
                            m_note = enterCard;
                            m_refresh->schedule();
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

void BillingSettings::changeBilling(ViewOperation *operation, std::function<QCoro::Task<Outcome<>>(HubAccount *)> change)
{
    // The account announces nothing when the answer is unchanged: the refresh at the operation's
    // end shows the last one again either way.
    operation->start([account = m_account, change = std::move(change)] { return change(account); });
}

void BillingSettings::openAccount()
{
    m_accountPage->start([account = m_account] { return account->accountLink(); });
}
