#pragma once

#include "base/Era.h"
#include "base/Outcome.h"
#include "base/Problem.h"
#include "core/TopUpRequest.h"
#include "hub/AccountRecords.h"
#include "hub/BillingRecords.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// This computer's link to its congregation at the hub, and every hub request made with it: the
// device token (read from the Keychain once, starting when this object is made; written when the
// computer joins, removed when it leaves), the account with its addresses and computers, billing
// and its history, purchases and the payment watch that follows them, the saved card, the listener
// address and the sign-in steps' codes. Until the stored token has been read the link is unread and
// the computer counts as not joined; the loads of the account, billing and history wait for the read.
//
// Every operation ends in an outcome and throws nothing. Leaving the congregation (forget(), or the
// hub refusing the token) starts a new era of the link: whatever was known goes, and an answer to a
// request made in an earlier era changes nothing, is not stored and comes back stale. A refused
// token in the present era is announced by revoked() (the application model then signs the
// computer out), and its request is stale too: the sign-out tells.
class HubAccount final : public QObject {
    Q_OBJECT
public:
    // Whether this computer is joined to a congregation; unread until the Keychain has told whether
    // it holds a device token (or the computer joined meanwhile).
    enum class Link { unread, signedOut, joined };
    // How the reads of a value went so far: nothing answered yet, an answer taken, or the last read
    // ended without one (a value answered before is kept).
    enum class Read { pending, answered, failed };
    // How a sign-in code reached the operator.
    enum class CodeWay { email, otherMac };

    explicit HubAccount(QObject *parent = nullptr);

    // --- the link ---
    Link link() const { return m_token ? Link::joined : m_tokenRead ? Link::signedOut : Link::unread; }
    // The device token; the engine's environment carries it.
    const std::optional<QString> &token() const { return m_token; }
    // Finishes once the token stored in the Keychain has been read.
    QFuture<void> tokenReading() const { return m_tokenReading; }
    // Stores a new device token and takes it once the Keychain has; refused when the Keychain
    // refuses it (nothing changed then); stale when the computer left meanwhile, which disconnects
    // the computer the token names.
    QCoro::Task<Outcome<>> join(QString token);
    // Leaves the congregation at once: a new era, the Keychain's token and connect code removed
    // (after whatever the Keychain was asked before), and everything known of the account and
    // billing dropped.
    void forget();

    // --- signing in ---
    // The hub's confirmation that a code is on its way to the address.
    QCoro::Task<Outcome<QString>> emailCode(QString address);
    // Redeems `code`. A code redeemed earlier whose token could not be stored is spent: a retry of
    // the same code, the same way, gets that answer again; any other code, or leaving, drops it.
    // An answer not taken (dropped, or answered after leaving, which is stale) has its computer
    // disconnected at the hub with the token it brought.
    QCoro::Task<Outcome<Hub::Joined>> redeem(QString code, CodeWay way, QString deviceName);

    // --- the account ---
    const std::optional<Hub::Account> &account() const { return m_account; }
    Read accountRead() const { return m_accountRead; }
    QCoro::Task<Outcome<>> loadAccount();
    // Each keeps the account the hub answers with.
    QCoro::Task<Outcome<>> addEmail(QString email);
    QCoro::Task<Outcome<>> setMainEmail(QString email);
    QCoro::Task<Outcome<>> removeEmail(QString email);
    QCoro::Task<Outcome<>> revokeDevice(qint64 id);
    // A code for another computer.
    QCoro::Task<Outcome<Hub::PairingCode>> pairingCode();
    // Whether the hub refused the token when asked for the account (revoked() was announced then).
    // Unreachable, a server error or an older hub: nothing is known, false.
    QCoro::Task<bool> checkDevice();

    // --- the listener address ---
    // The slug the hub kept.
    QCoro::Task<Outcome<QString>> changeSlug(QString slug);

    // --- support ---
    // The support reference of the uploaded lines. A refused token here signs nothing out: it is
    // refused with its text.
    QCoro::Task<Outcome<qint64>> sendLogs(QList<QJsonObject> lines, QString facts, QString note);

    // --- billing ---
    const std::optional<Hub::Billing> &billing() const { return m_billing; }
    Read billingRead() const { return m_billingRead; }
    // Why the last billing read failed, while it has.
    const std::optional<Problem> &billingProblem() const { return m_billingProblem; }
    // Re-reads billing; the answer is kept with its mode as the "HubBilling" preference.
    QCoro::Task<Outcome<>> refreshBilling();
    // The meeting and payment history as last loaded, and the problem of the last load if it failed.
    const QList<Hub::Meeting> &meetings() const { return m_meetings; }
    const QList<Hub::Charge> &charges() const { return m_charges; }
    Read historyRead() const { return m_historyRead; }
    const std::optional<Problem> &historyProblem() const { return m_historyProblem; }
    QCoro::Task<Outcome<>> loadHistory();
    // Re-reads billing, then the history.
    QCoro::Task<Outcome<>> loadBilling();

    // The saved card is charged directly: billing is known, has a card and saving cards is offered.
    bool oneClick() const;
    // Buys the bundle of `usd` dollars, on the saved card in one click when it can be charged, else
    // on the payment page (saving the card when asked and offered); done with the note to show.
    // Whenever a payment may follow, the payment watch starts. Stale while another purchase runs.
    // While a top-up's outcome is unknown, every purchase asks for that one again instead.
    QCoro::Task<Outcome<QString>> buy(int usd, bool saveCard);
    // The one-click top-up whose answer was lost: it may have charged the card, and no answer to
    // its id has said yet whether it did.
    const std::optional<TopUpRequest::Purchase> &unsettledTopUp() const { return m_topUps.unsettled(); }
    // Opens the card page and watches for the card.
    QCoro::Task<Outcome<>> cardSetup();
    // The saved card removed; automatic top-up changed: each re-reads billing once taken.
    QCoro::Task<Outcome<>> removeCard();
    QCoro::Task<Outcome<>> setAutoTopUp(bool enabled, int usd);
    // Opens the account page, signed in (the plain page when the hub gives no link), and watches
    // for what is done there.
    QCoro::Task<Outcome<>> accountLink();

    // --- the payment watch ---
    // Re-reads billing after 2, 3, 5, 5, 10, 15, 20, 30 and 30 s until it differs from what it was
    // at the start, then loads billing and the history once more. Replaces a running watch; a
    // sign-out ends it.
    void watchPayments();
    void stopWatching();

Q_SIGNALS:
    void linkChanged();
    // The account or how its reads went.
    void accountChanged();
    // Billing or how its reads went.
    void billingChanged();
    void historyChanged();
    // A one-click purchase goes to the payment page instead, for this reason.
    void checkoutInstead(const QString &reason);
    // The hub no longer accepts the token of the present era.
    void revoked();
    // An e-mail change was taken; this is the congregation's main address now.
    void mainEmailTaken(const QString &address);

private:
    // The request's outcome, stale when the link's era it was made in is over; a refused token of
    // the present era announces revoked() and is stale too.
    template <typename T>
    QCoro::Task<Outcome<T>> send(QCoro::Task<T> request);
    // The device token once the Keychain's read of it has ended; nothing when the computer is not
    // joined by then, or left meanwhile.
    QCoro::Task<std::optional<QString>> tokenOnceRead();
    QCoro::Task<Outcome<>> changeAccount(QCoro::Task<Hub::Account> change);
    QCoro::Task<Outcome<>> changeEmails(QCoro::Task<Hub::Account> change);
    QCoro::Task<Outcome<>> changeBilling(QCoro::Task<> change);
    QCoro::Task<Outcome<QString>> purchase(int usd, bool saveCard);
    QCoro::Task<Outcome<QString>> payOnThePage(int usd, QString reason, QString token);
    QCoro::Task<> runWatch();
    void setAccount(const std::optional<Hub::Account> &account, Read read);
    void setBilling(const std::optional<Hub::Billing> &billing, Read read,
                    const std::optional<Problem> &problem = std::nullopt);

    std::optional<QString> m_token;
    bool m_tokenRead = false;
    QFuture<void> m_tokenReading;
    // Ends with every departure from the congregation.
    Era m_link;

    struct Redeemed {
        QString code;
        CodeWay way;
        Hub::Joined joined;
    };
    std::optional<Redeemed> m_redeemed;

    std::optional<Hub::Account> m_account;
    Read m_accountRead = Read::pending;

    std::optional<Hub::Billing> m_billing;
    Read m_billingRead = Read::pending;
    std::optional<Problem> m_billingProblem;
    QList<Hub::Meeting> m_meetings;
    QList<Hub::Charge> m_charges;
    Read m_historyRead = Read::pending;
    std::optional<Problem> m_historyProblem;
    bool m_purchasing = false;
    TopUpRequest m_topUps;
    // Ends when a watch is replaced or stopped.
    Era m_watch;
};
