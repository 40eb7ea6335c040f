#include "core/HubAccount.h"

#include "base/Preferences.h"
#include "hub/HubClient.h"
#include "hub/Keychain.h"

#include <QDesktopServices>

namespace {
const QString bankConfirms = QStringLiteral(
    "Your bank wants to confirm this payment: finish it in your browser. The hours show here within a minute.");
const QString payInBrowser = QStringLiteral("Pay in your browser. The credit shows here within a minute.");

std::optional<QString> storedToken()
{
    std::optional<QString> token = Keychain::get(Keychain::Item::deviceToken);
    // An empty token means this computer is not connected either.
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

void openInBrowser(const QUrl &page)
{
    // The address may be a signed-in session: it goes to the browser and nowhere else.
    QDesktopServices::openUrl(page);
}

QCoro::Task<bool> succeeded(QCoro::Task<> request)
{
    co_await std::move(request);
    co_return true;
}
}

HubAccount::HubAccount(QObject *parent)
    : QObject(parent)
    , m_token(storedToken())
{
}

// --- the link ---------------------------------------------------------------------------------

bool HubAccount::join(const QString &token)
{
    if (token.isEmpty() || !Keychain::set(Keychain::Item::deviceToken, token))
        return false;
    Keychain::remove(Keychain::Item::connectCode);
    m_redeemed.reset();
    m_token = token;
    Q_EMIT joinedChanged();
    return true;
}

void HubAccount::forget()
{
    ++m_era;
    Keychain::remove(Keychain::Item::deviceToken);
    Keychain::remove(Keychain::Item::connectCode);
    const bool wasJoined = m_token.has_value();
    m_token.reset();
    m_topUps = TopUpRequest();
    setAccount(std::nullopt);
    setAccountProblem(std::nullopt);
    setBilling(std::nullopt);
    setBillingReadFailed(false);
    Preferences::hubBilling.remove();
    if (!m_meetings.isEmpty() || !m_charges.isEmpty() || m_historyProblem || m_historyLoaded) {
        m_meetings.clear();
        m_charges.clear();
        m_historyProblem.reset();
        m_historyLoaded = false;
        Q_EMIT historyChanged();
    }
    setChangingSlug(false);
    setBuying(std::nullopt);
    if (wasJoined)
        Q_EMIT joinedChanged();
}

template <typename T>
QCoro::Task<HubAttempt<T>> HubAccount::send(QCoro::Task<T> request)
{
    const QPointer<HubAccount> self(this);
    const quint64 era = m_era;
    HubAttempt<T> attempt = co_await HubAttempts::attempt(std::move(request));
    if (!self || era != m_era)
        co_return HubAttempt<T>{std::nullopt, std::nullopt, true};
    if (attempt.problem && attempt.problem->kind == HubProblem::Kind::SignedOut)
        Q_EMIT revoked();
    co_return attempt;
}

QCoro::Task<HubAttempt<bool>> HubAccount::send(QCoro::Task<> request)
{
    co_return co_await send(succeeded(std::move(request)));
}

// --- signing in -------------------------------------------------------------------------------

QCoro::Task<QString> HubAccount::emailCode(QString address)
{
    co_return co_await HubClient::emailCode(address);
}

QCoro::Task<Hub::Joined> HubAccount::redeem(QString code, CodeWay way, QString deviceName)
{
    if (m_redeemed && m_redeemed->code == code && m_redeemed->way == way)
        co_return m_redeemed->joined;
    m_redeemed.reset();
    const QPointer<HubAccount> self(this);
    const Hub::Joined joined = co_await HubClient::pair(code, deviceName);
    // Kept until its token is stored: the code works only once.
    if (self)
        m_redeemed = Redeemed{code, way, joined};
    co_return joined;
}

// --- the account ------------------------------------------------------------------------------

QCoro::Task<> HubAccount::loadAccount()
{
    if (!m_token)
        co_return;
    const QPointer<HubAccount> self(this);
    if (m_accountLoads++ == 0)
        Q_EMIT accountLoadingChanged();
    co_await changeAccount(HubClient::account(*m_token));
    if (self && m_accountLoads > 0 && --m_accountLoads == 0)
        Q_EMIT accountLoadingChanged();
}

QCoro::Task<bool> HubAccount::changeAccount(QCoro::Task<Hub::Account> change)
{
    const HubAttempt<Hub::Account> answer = co_await send(std::move(change));
    if (answer.value) {
        setAccount(*answer.value);
        setAccountProblem(std::nullopt);
        co_return true;
    }
    if (const std::optional<Problem> problem = HubAttempts::shown(answer.problem))
        setAccountProblem(problem);
    co_return false;
}

namespace {
Problem notConnected()
{
    return {QStringLiteral("This Mac isn't connected to a congregation.")};
}
}

QCoro::Task<bool> HubAccount::addEmail(QString email)
{
    if (!m_token) {
        setAccountProblem(notConnected());
        co_return false;
    }
    co_return co_await changeEmails(HubClient::addEmail(email, false, *m_token));
}

QCoro::Task<bool> HubAccount::setMainEmail(QString email)
{
    if (!m_token) {
        setAccountProblem(notConnected());
        co_return false;
    }
    co_return co_await changeEmails(HubClient::setMainEmail(email, *m_token));
}

QCoro::Task<bool> HubAccount::removeEmail(QString email)
{
    if (!m_token) {
        setAccountProblem(notConnected());
        co_return false;
    }
    co_return co_await changeEmails(HubClient::removeEmail(email, *m_token));
}

QCoro::Task<bool> HubAccount::changeEmails(QCoro::Task<Hub::Account> change)
{
    const QPointer<HubAccount> self(this);
    const bool changed = co_await changeAccount(std::move(change));
    if (self && changed && m_account && !m_account->mainEmail.isEmpty())
        Q_EMIT mainEmailTaken(m_account->mainEmail);
    co_return changed;
}

QCoro::Task<bool> HubAccount::revokeDevice(qint64 id)
{
    if (!m_token) {
        setAccountProblem(notConnected());
        co_return false;
    }
    co_return co_await changeAccount(HubClient::revokeDevice(id, *m_token));
}

QCoro::Task<std::optional<Hub::PairingCode>> HubAccount::pairingCode()
{
    if (!m_token) {
        setAccountProblem(notConnected());
        co_return std::nullopt;
    }
    const HubAttempt<Hub::PairingCode> answer = co_await send(HubClient::pairingCode(*m_token));
    if (answer.value)
        setAccountProblem(std::nullopt);
    else if (const std::optional<Problem> problem = HubAttempts::shown(answer.problem))
        setAccountProblem(problem);
    co_return answer.value;
}

QCoro::Task<bool> HubAccount::checkDevice()
{
    if (!m_token)
        co_return false;
    // Unreachable, a server error or an older hub: nothing is known.
    const HubAttempt<Hub::Account> answer = co_await send(HubClient::account(*m_token));
    co_return answer.problem &&answer.problem->kind == HubProblem::Kind::SignedOut;
}

void HubAccount::setAccount(const std::optional<Hub::Account> &account)
{
    if (!account && !m_account)
        return;
    m_account = account;
    Q_EMIT accountChanged();
}

void HubAccount::setAccountProblem(const std::optional<Problem> &problem)
{
    if (problem == m_accountProblem)
        return;
    m_accountProblem = problem;
    Q_EMIT accountProblemChanged();
}

// --- the listener address ---------------------------------------------------------------------

QCoro::Task<HubAttempt<QString>> HubAccount::changeSlug(QString slug)
{
    if (!m_token)
        co_return HubAttempt<QString>{std::nullopt, HubProblem{HubProblem::Kind::Failure, notConnected().text, false}};
    const QPointer<HubAccount> self(this);
    const quint64 era = m_era;
    setChangingSlug(true);
    HubAttempt<QString> answer = co_await send(HubClient::changeSlug(slug, *m_token));
    if (self && era == m_era)
        setChangingSlug(false);
    co_return answer;
}

void HubAccount::setChangingSlug(bool changing)
{
    if (changing == m_changingSlug)
        return;
    m_changingSlug = changing;
    Q_EMIT changingSlugChanged();
}

// --- support ----------------------------------------------------------------------------------

QCoro::Task<qint64> HubAccount::sendLogs(QList<QJsonObject> lines, QString facts, QString note)
{
    // Signed out while the logs were read.
    if (!m_token)
        throw HubClient::Failure(QStringLiteral("Sign in to your congregation first."));
    co_return co_await HubClient::sendLogs(std::move(lines), std::move(facts), std::move(note), *m_token);
}

// --- billing ----------------------------------------------------------------------------------

QCoro::Task<> HubAccount::refreshBilling()
{
    if (!m_token)
        co_return;
    const QPointer<HubAccount> self(this);
    const std::optional<QString> unsettled = m_topUps.unsettled();
    const HubAttempt<Hub::Billing> answer = co_await send(HubClient::billing(*m_token));
    // A refused token has signed this computer out, and billing went with it.
    if (!self || answer.stale || (answer.problem && answer.problem->kind == HubProblem::Kind::SignedOut))
        co_return;
    setBillingReadFailed(!answer.value);
    if (!answer.value)
        co_return;
    m_topUps.settledBy(unsettled);
    setBilling(*answer.value);
    Preferences::hubBilling.set(answer.value->modeName);
}

QCoro::Task<> HubAccount::loadHistory()
{
    if (!m_token)
        co_return;
    const QPointer<HubAccount> self(this);
    const HubAttempt<Hub::Usage> answer = co_await send(HubClient::usage(*m_token));
    // A refused token has signed this computer out, and the history went with it.
    if (!self || answer.stale || (answer.problem && answer.problem->kind == HubProblem::Kind::SignedOut))
        co_return;
    if (answer.value) {
        m_meetings = answer.value->meetings;
        m_charges = answer.value->charges;
        m_historyProblem.reset();
        m_historyLoaded = true;
    } else {
        m_historyProblem = answer.problem;
    }
    Q_EMIT historyChanged();
}

void HubAccount::setBilling(const std::optional<Hub::Billing> &billing)
{
    if (billing == m_billing)
        return;
    m_billing = billing;
    Q_EMIT billingChanged();
}

void HubAccount::setBillingReadFailed(bool failed)
{
    if (failed == m_billingReadFailed)
        return;
    m_billingReadFailed = failed;
    Q_EMIT billingChanged();
}

bool HubAccount::oneClick() const
{
    return m_billing && m_billing->card && m_billing->canSaveCard;
}

void HubAccount::setBuying(std::optional<int> usd)
{
    if (usd == m_buying)
        return;
    m_buying = usd;
    Q_EMIT buyingChanged();
}

QCoro::Task<HubAccount::Purchase> HubAccount::buy(int usd, bool saveCard)
{
    // A second press that arrived before the buttons were disabled buys nothing.
    if (!m_token || m_buying)
        co_return Purchase{};
    const QPointer<HubAccount> self(this);
    const quint64 era = m_era;
    setBuying(usd);
    Purchase purchase = co_await runPurchase(usd, saveCard);
    if (self && era == m_era)
        setBuying(std::nullopt);
    co_return purchase;
}

QCoro::Task<HubAccount::Purchase> HubAccount::runPurchase(int usd, bool saveCard)
{
    const QPointer<HubAccount> self(this);
    const QString token = *m_token;
    Purchase purchase;
    if (oneClick()) {
        const HubAttempt<Hub::TopUpResult> topUp = co_await send(HubClient::topUp(usd, m_topUps.idFor(usd), token));
        if (topUp.stale)
            co_return Purchase{{}, {}, false, true};
        purchase.problem = topUp.problem;
        m_topUps.answered(!(topUp.problem && topUp.problem->outcomeUnknown));
        if (topUp.value && topUp.value->kind == Hub::TopUpResult::Kind::confirm) {
            openInBrowser(topUp.value->url);
            purchase.note = bankConfirms;
        } else if (topUp.value) {
            purchase.note = topUp.value->message;
        }
        // A charge whose answer was lost shows up by itself once the hub reports it.
        purchase.watch = topUp.value || topUp.problem->outcomeUnknown;
    } else {
        const bool keepCard = saveCard && m_billing && m_billing->canSaveCard;
        const HubAttempt<QUrl> page = co_await send(HubClient::checkout(usd, keepCard, token));
        if (page.stale)
            co_return Purchase{{}, {}, false, true};
        purchase.problem = page.problem;
        if (page.value) {
            openInBrowser(*page.value);
            purchase.note = payInBrowser;
            purchase.watch = true;
        }
    }

    if (purchase.problem && purchase.problem->kind == HubProblem::Kind::NeedsCheckout) {
        // The saved card cannot be charged without its holder: the payment page takes over, and
        // keeps the card for next time.
        purchase.note = purchase.problem->text;
        Q_EMIT checkoutInstead(purchase.problem->text);
        const HubAttempt<QUrl> page = co_await send(HubClient::checkout(usd, true, token));
        if (page.stale)
            co_return Purchase{{}, {}, false, true};
        purchase.problem = page.problem;
        if (page.value) {
            openInBrowser(*page.value);
            purchase.watch = true;
        }
    }
    co_return purchase;
}

QCoro::Task<HubAttempt<QUrl>> HubAccount::cardSetup()
{
    if (!m_token)
        co_return HubAttempt<QUrl>{};
    HubAttempt<QUrl> page = co_await send(HubClient::cardSetup(*m_token));
    if (page.value)
        openInBrowser(*page.value);
    co_return page;
}

QCoro::Task<std::optional<HubProblem>> HubAccount::changeBilling(QCoro::Task<> change)
{
    const QPointer<HubAccount> self(this);
    const HubAttempt<bool> answer = co_await send(std::move(change));
    if (self && answer.value)
        co_await refreshBilling();
    co_return answer.problem;
}

QCoro::Task<std::optional<HubProblem>> HubAccount::removeCard()
{
    if (!m_token)
        co_return std::nullopt;
    co_return co_await changeBilling(HubClient::removeCard(*m_token));
}

QCoro::Task<std::optional<HubProblem>> HubAccount::setAutoTopUp(bool enabled, int usd)
{
    if (!m_token)
        co_return std::nullopt;
    co_return co_await changeBilling(HubClient::setAutoTopUp(enabled, usd, *m_token));
}

QCoro::Task<std::optional<QUrl>> HubAccount::accountLink()
{
    if (!m_token)
        co_return std::nullopt;
    const QPointer<HubAccount> self(this);
    const quint64 era = m_era;
    const QUrl page = co_await HubClient::accountLink(*m_token);
    if (!self || era != m_era)
        co_return std::nullopt;
    openInBrowser(page);
    co_return page;
}
