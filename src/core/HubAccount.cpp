#include "core/HubAccount.h"

#include "base/Preferences.h"
#include "base/TimeScale.h"
#include "core/HubOutcomes.h"
#include "hub/client/HubClient.h"
#include "hub/client/Keychain.h"

#include <QDesktopServices>

#include <QCoro/QCoroFuture>

#include <array>
#include <chrono>

namespace {
const QString bankConfirms = QStringLiteral(
    "Your bank wants to confirm this payment: finish it in your browser. The hours show here within a minute.");
const QString payInBrowser = QStringLiteral("Pay in your browser. The credit shows here within a minute.");

void openInBrowser(const QUrl &page)
{
    // The address may be a signed-in session: it goes to the browser and nowhere else.
    QDesktopServices::openUrl(page);
}

// The payment watch's waits before each billing read: nine reads over two minutes.
constexpr std::array<int, 9> watchDelays{2, 3, 5, 5, 10, 15, 20, 30, 30};

// Said after the reason a top-up's answer was lost.
const QString notKnownYet = QStringLiteral(
    "Whether the card was charged is not known yet: buying again asks about this payment first, and it is never "
    "charged twice.");

Problem notConnected()
{
    return {QStringLiteral("This Mac isn't connected to a congregation.")};
}

Problem keychainRefused()
{
    return {QStringLiteral("Could not save to this Mac's Keychain. Unlock the Keychain (or allow access) and try again.")};
}

// Disconnects the computer the hub made for a redeemed code whose answer is not taken (it came
// after a sign-out, or was dropped for another code): the congregation's list keeps no computer
// that nothing uses. It needs nothing of the account, which may be gone by its end; a failure
// leaves that computer listed, for another computer to revoke.
QCoro::Task<> disconnectUnused(QString token)
{
    const HubOutcomes::Answer<Hub::Account> account = co_await HubOutcomes::attempt(HubClient::account(token));
    if (!account.outcome.isDone())
        co_return;
    for (const Hub::Device &device : account.outcome.value().devices) {
        if (device.thisDevice) {
            [[maybe_unused]] const HubOutcomes::Answer<Hub::Account> revoked = co_await HubOutcomes::attempt(
                HubClient::revokeDevice(device.id, token));
            co_return;
        }
    }
}
}

HubAccount::HubAccount(QObject *parent)
    : QObject(parent)
{
    m_tokenReading =
        Keychain::get(Keychain::Item::deviceToken).then(this, [this, era = m_link.mark()](const std::optional<QString> &token) {
            const Link before = link();
            m_tokenRead = true;
            // An empty token means this computer is not connected either. A
            // departure meanwhile has removed the token read; a join meanwhile
            // stored a newer one.
            if (era.current() && !m_token && token && !token->isEmpty())
                m_token = token;
            if (link() != before)
                Q_EMIT linkChanged();
        });
}

// --- the link ---------------------------------------------------------------------------------

QCoro::Task<Outcome<>> HubAccount::join(QString token)
{
    if (token.isEmpty())
        co_return Outcome<>::refused(keychainRefused());
    const Era::Mark link = m_link.mark();
    // Leaving disconnects a redeemed code's computer itself.
    const bool redeemed = m_redeemed && m_redeemed->joined.token == token;
    const bool stored = co_await Keychain::set(Keychain::Item::deviceToken, token);
    // A departure asked for while the token was being stored has removed it again, and the
    // computer the token names is left.
    if (!link.current()) {
        if (!redeemed)
            disconnectUnused(token);
        co_return Outcome<>::stale();
    }
    if (!stored)
        co_return Outcome<>::refused(keychainRefused());
    Keychain::remove(Keychain::Item::connectCode);
    m_redeemed.reset();
    m_token = token;
    Q_EMIT linkChanged();
    co_return Outcome<>::done();
}

void HubAccount::forget()
{
    m_link.advance();
    // A code redeemed in the era that ends is not joined any more.
    if (m_redeemed) {
        disconnectUnused(m_redeemed->joined.token);
        m_redeemed.reset();
    }
    Keychain::remove(Keychain::Item::deviceToken);
    Keychain::remove(Keychain::Item::connectCode);
    const bool wasJoined = m_token.has_value();
    m_token.reset();
    m_topUps = TopUpRequest();
    m_purchasing = false;
    setAccount(std::nullopt, Read::pending);
    setBilling(std::nullopt, Read::pending);
    Preferences::hubBilling.remove();
    if (!m_meetings.isEmpty() || !m_charges.isEmpty() || m_historyProblem || m_historyRead != Read::pending) {
        m_meetings.clear();
        m_charges.clear();
        m_historyProblem.reset();
        m_historyRead = Read::pending;
        Q_EMIT historyChanged();
    }
    if (wasJoined)
        Q_EMIT linkChanged();
}

QCoro::Task<std::optional<QString>> HubAccount::tokenOnceRead()
{
    const Era::Mark link = m_link.mark();
    co_await m_tokenReading;
    if (!link.current())
        co_return std::nullopt;
    // A copy: QCoro moves from a non-const lvalue given to co_return.
    const std::optional<QString> token = m_token;
    co_return token;
}

template <typename T>
QCoro::Task<Outcome<T>> HubAccount::send(QCoro::Task<T> request)
{
    const Era::Mark link = m_link.mark();
    HubOutcomes::Answer<T> answer = co_await HubOutcomes::attempt(std::move(request));
    // Nothing of this object is touched unless the era is current, which it is only while this exists.
    if (!link.current())
        co_return Outcome<T>::stale();
    if (answer.signedOut) {
        Q_EMIT revoked();
        co_return Outcome<T>::stale();
    }
    co_return std::move(answer.outcome);
}

// --- signing in -------------------------------------------------------------------------------

QCoro::Task<Outcome<QString>> HubAccount::emailCode(QString address)
{
    co_return co_await send(HubClient::emailCode(address));
}

QCoro::Task<Outcome<Hub::Joined>> HubAccount::redeem(QString code, CodeWay way, QString deviceName)
{
    if (m_redeemed && m_redeemed->code == code && m_redeemed->way == way)
        co_return Outcome<Hub::Joined>::done(m_redeemed->joined);
    if (m_redeemed) {
        disconnectUnused(m_redeemed->joined.token);
        m_redeemed.reset();
    }
    // No device token goes with it: the hub's refusals are the code's.
    const Era::Mark link = m_link.mark();
    HubOutcomes::Answer<Hub::Joined> answer = co_await HubOutcomes::attempt(HubClient::pair(code, deviceName));
    Outcome<Hub::Joined> joined = std::move(answer.outcome);
    // Answered after a sign-out (or with the account gone): nothing of it is taken, and the
    // computer it made is left.
    if (!link.current()) {
        if (joined.isDone())
            disconnectUnused(joined.value().token);
        co_return Outcome<Hub::Joined>::stale();
    }
    // Kept until its token is stored: the code works only once.
    if (joined.isDone())
        m_redeemed = Redeemed{code, way, joined.value()};
    co_return joined;
}

// --- the account ------------------------------------------------------------------------------

QCoro::Task<Outcome<>> HubAccount::loadAccount()
{
    const std::optional<QString> token = co_await tokenOnceRead();
    if (!token)
        co_return Outcome<>::stale();
    const Outcome<> loaded = co_await changeAccount(HubClient::account(*token));
    if (!loaded.isDone() && !loaded.isStale())
        setAccount(m_account, Read::failed);
    co_return loaded;
}

QCoro::Task<Outcome<>> HubAccount::changeAccount(QCoro::Task<Hub::Account> change)
{
    const Outcome<Hub::Account> answer = co_await send(std::move(change));
    if (answer.isDone())
        setAccount(answer.value(), Read::answered);
    co_return answer.withoutValue();
}

QCoro::Task<Outcome<>> HubAccount::addEmail(QString email)
{
    if (!m_token)
        co_return Outcome<>::refused(notConnected());
    co_return co_await changeEmails(HubClient::addEmail(email, false, *m_token));
}

QCoro::Task<Outcome<>> HubAccount::setMainEmail(QString email)
{
    if (!m_token)
        co_return Outcome<>::refused(notConnected());
    co_return co_await changeEmails(HubClient::setMainEmail(email, *m_token));
}

QCoro::Task<Outcome<>> HubAccount::removeEmail(QString email)
{
    if (!m_token)
        co_return Outcome<>::refused(notConnected());
    co_return co_await changeEmails(HubClient::removeEmail(email, *m_token));
}

QCoro::Task<Outcome<>> HubAccount::changeEmails(QCoro::Task<Hub::Account> change)
{
    const Outcome<> changed = co_await changeAccount(std::move(change));
    if (changed.isDone() && m_account && !m_account->mainEmail.isEmpty())
        Q_EMIT mainEmailTaken(m_account->mainEmail);
    co_return changed;
}

QCoro::Task<Outcome<>> HubAccount::revokeDevice(qint64 id)
{
    if (!m_token)
        co_return Outcome<>::refused(notConnected());
    co_return co_await changeAccount(HubClient::revokeDevice(id, *m_token));
}

QCoro::Task<Outcome<Hub::PairingCode>> HubAccount::pairingCode()
{
    if (!m_token)
        co_return Outcome<Hub::PairingCode>::refused(notConnected());
    co_return co_await send(HubClient::pairingCode(*m_token));
}

QCoro::Task<bool> HubAccount::checkDevice()
{
    if (!m_token)
        co_return false;
    const Era::Mark link = m_link.mark();
    const HubOutcomes::Answer<Hub::Account> answer = co_await HubOutcomes::attempt(HubClient::account(*m_token));
    if (!link.current() || !answer.signedOut)
        co_return false;
    Q_EMIT revoked();
    co_return true;
}

void HubAccount::setAccount(const std::optional<Hub::Account> &account, Read read)
{
    if (account == m_account && read == m_accountRead)
        return;
    m_account = account;
    m_accountRead = read;
    Q_EMIT accountChanged();
}

// --- the listener address ---------------------------------------------------------------------

QCoro::Task<Outcome<QString>> HubAccount::changeSlug(QString slug)
{
    if (!m_token)
        co_return Outcome<QString>::refused(notConnected());
    co_return co_await send(HubClient::changeSlug(slug, *m_token));
}

// --- support ----------------------------------------------------------------------------------

QCoro::Task<Outcome<qint64>> HubAccount::sendLogs(QList<QJsonObject> lines, QString facts, QString note)
{
    // Signed out while the logs were read.
    if (!m_token)
        co_return Outcome<qint64>::refused({QStringLiteral("Sign in to your congregation first.")});
    const Era::Mark link = m_link.mark();
    const HubOutcomes::Answer<qint64> answer = co_await HubOutcomes::attempt(
        HubClient::sendLogs(std::move(lines), std::move(facts), std::move(note), *m_token));
    if (!link.current())
        co_return Outcome<qint64>::stale();
    co_return answer.outcome;
}

// --- billing ----------------------------------------------------------------------------------

QCoro::Task<Outcome<>> HubAccount::refreshBilling()
{
    const std::optional<QString> token = co_await tokenOnceRead();
    if (!token)
        co_return Outcome<>::stale();
    const Outcome<Hub::Billing> answer = co_await send(HubClient::billing(*token));
    // A refused token has signed this computer out, and billing went with it.
    if (answer.isStale())
        co_return Outcome<>::stale();
    if (!answer.isDone()) {
        setBilling(m_billing, Read::failed, answer.problem());
        co_return answer.withoutValue();
    }
    setBilling(answer.value(), Read::answered);
    Preferences::hubBilling.set(answer.value().modeName);
    co_return Outcome<>::done();
}

QCoro::Task<Outcome<>> HubAccount::loadHistory()
{
    const std::optional<QString> token = co_await tokenOnceRead();
    if (!token)
        co_return Outcome<>::stale();
    const Outcome<Hub::Usage> answer = co_await send(HubClient::usage(*token));
    // A refused token has signed this computer out, and the history went with it.
    if (answer.isStale())
        co_return Outcome<>::stale();
    if (answer.isDone()) {
        m_meetings = answer.value().meetings;
        m_charges = answer.value().charges;
        m_historyProblem.reset();
        m_historyRead = Read::answered;
    } else {
        m_historyProblem = answer.problem();
        m_historyRead = Read::failed;
    }
    Q_EMIT historyChanged();
    co_return answer.withoutValue();
}

QCoro::Task<Outcome<>> HubAccount::loadBilling()
{
    const Era::Mark link = m_link.mark();
    const Outcome<> billing = co_await refreshBilling();
    if (!link.current())
        co_return Outcome<>::stale();
    // The history is read whether or not billing answered.
    const Outcome<> history = co_await loadHistory();
    co_return billing.isDone() ? history : billing;
}

void HubAccount::setBilling(const std::optional<Hub::Billing> &billing, Read read, const std::optional<Problem> &problem)
{
    if (billing == m_billing && read == m_billingRead && problem == m_billingProblem)
        return;
    m_billing = billing;
    m_billingRead = read;
    m_billingProblem = problem;
    Q_EMIT billingChanged();
}

bool HubAccount::oneClick() const
{
    return m_billing && m_billing->card && m_billing->canSaveCard;
}

QCoro::Task<Outcome<QString>> HubAccount::buy(int usd, bool saveCard)
{
    // A second press that arrived before the buttons were disabled buys nothing.
    if (!m_token || m_purchasing)
        co_return Outcome<QString>::stale();
    const Era::Mark link = m_link.mark();
    m_purchasing = true;
    Outcome<QString> bought = co_await purchase(usd, saveCard);
    if (link.current())
        m_purchasing = false;
    co_return bought;
}

QCoro::Task<Outcome<QString>> HubAccount::purchase(int usd, bool saveCard)
{
    const QString token = *m_token;
    // A top-up whose outcome is unknown is asked again before anything else is bought, by whatever
    // road: the payment page could charge a second time.
    if (!m_topUps.unsettled() && !oneClick()) {
        const bool keepCard = saveCard && m_billing && m_billing->canSaveCard;
        const Outcome<QUrl> page = co_await send(HubClient::checkout(usd, keepCard, token));
        if (!page.isDone())
            co_return Outcome<QString>::from(page);
        openInBrowser(page.value());
        watchPayments();
        co_return Outcome<QString>::done(payInBrowser);
    }

    const TopUpRequest::Purchase topUpPurchase = m_topUps.next(usd, m_billing ? m_billing->discountPercent : std::nullopt);
    const Outcome<Hub::TopUpResult> topUp = co_await send(HubClient::topUp(topUpPurchase.usd, topUpPurchase.id, token));
    if (topUp.isStale())
        co_return Outcome<QString>::stale();
    m_topUps.answered(!topUp.isUnknown());
    if (topUp.isUnknown()) {
        // A charge whose answer was lost shows up by itself once the hub reports it; what became of
        // this purchase is told only by an answer to its id.
        watchPayments();
        co_return Outcome<QString>::unknown({topUp.problem()->text + u' ' + notKnownYet});
    }
    if (topUp.isRefused())
        co_return Outcome<QString>::from(topUp);
    switch (topUp.value().kind) {
    case Hub::TopUpResult::Kind::checkout:
        co_return co_await payOnThePage(topUpPurchase.usd, topUp.value().message, token);
    case Hub::TopUpResult::Kind::confirm:
        openInBrowser(topUp.value().url);
        watchPayments();
        co_return Outcome<QString>::done(bankConfirms);
    case Hub::TopUpResult::Kind::paid:
        break;
    }
    watchPayments();
    co_return Outcome<QString>::done(topUp.value().message);
}

QCoro::Task<Outcome<QString>> HubAccount::payOnThePage(int usd, QString reason, QString token)
{
    // The saved card cannot be charged without its holder: the payment page takes over, and keeps
    // the card for next time. The hub's reason is all that is said: when the page does not come,
    // nothing more is (a refused token signs nothing out here either); the operator buys again.
    Q_EMIT checkoutInstead(reason);
    const Era::Mark link = m_link.mark();
    const HubOutcomes::Answer<QUrl> page = co_await HubOutcomes::attempt(HubClient::checkout(usd, true, token));
    if (!link.current())
        co_return Outcome<QString>::stale();
    if (page.outcome.isDone()) {
        openInBrowser(page.outcome.value());
        watchPayments();
    }
    co_return Outcome<QString>::done(reason);
}

QCoro::Task<Outcome<>> HubAccount::cardSetup()
{
    if (!m_token)
        co_return Outcome<>::stale();
    const Outcome<QUrl> page = co_await send(HubClient::cardSetup(*m_token));
    if (page.isDone()) {
        openInBrowser(page.value());
        watchPayments();
    }
    co_return page.withoutValue();
}

QCoro::Task<Outcome<>> HubAccount::changeBilling(QCoro::Task<> change)
{
    const Outcome<bool> changed = co_await send(HubOutcomes::ended(std::move(change)));
    if (changed.isDone()) {
        // How the re-read went shows in billing's read state; the change was made either way.
        [[maybe_unused]] const Outcome<> reread = co_await refreshBilling();
    }
    co_return changed.withoutValue();
}

QCoro::Task<Outcome<>> HubAccount::removeCard()
{
    if (!m_token)
        co_return Outcome<>::stale();
    co_return co_await changeBilling(HubClient::removeCard(*m_token));
}

QCoro::Task<Outcome<>> HubAccount::setAutoTopUp(bool enabled, int usd)
{
    if (!m_token)
        co_return Outcome<>::stale();
    co_return co_await changeBilling(HubClient::setAutoTopUp(enabled, usd, *m_token));
}

QCoro::Task<Outcome<>> HubAccount::accountLink()
{
    if (!m_token)
        co_return Outcome<>::stale();
    const Era::Mark link = m_link.mark();
    const QUrl page = co_await HubClient::accountLink(*m_token);
    if (!link.current())
        co_return Outcome<>::stale();
    openInBrowser(page);
    watchPayments();
    co_return Outcome<>::done();
}

// --- the payment watch ------------------------------------------------------------------------

void HubAccount::watchPayments()
{
    runWatch();
}

void HubAccount::stopWatching()
{
    m_watch.advance();
}

QCoro::Task<> HubAccount::runWatch()
{
    // Ends with a newer watch, a stop, a sign-out or this object.
    const Era::Mark watch = m_link.mark() + m_watch.next();
    const std::optional<Hub::Billing> before = m_billing;
    for (const int seconds : watchDelays) {
        co_await TimeScale::sleep(std::chrono::seconds(seconds));
        if (!watch.current())
            co_return;
        const Outcome<> read = co_await refreshBilling();
        if (read.isStale() || !watch.current())
            co_return;
        if (m_billing != before) {
            loadBilling();
            co_return;
        }
    }
}
