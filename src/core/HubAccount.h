#pragma once

#include "core/HubAttempt.h"
#include "core/Problem.h"
#include "core/TopUpRequest.h"
#include "hub/AccountRecords.h"
#include "hub/BillingRecords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

// This computer's link to its congregation at the hub, and every hub request made with it: the
// device token (read from the Keychain once, when this object is made; written when the computer
// joins, removed when it leaves), the account with its addresses and computers, billing and its
// history, purchases, the saved card, the listener address and the sign-in steps' codes.
//
// Leaving the congregation (forget(), or the hub refusing the token) starts a new era: whatever
// was known goes, and an answer to a request made in an earlier era changes nothing, is not
// stored and is reported as stale. A refused token in the present era is announced by revoked();
// the application model then signs the computer out.
class HubAccount final : public QObject {
    Q_OBJECT
public:
    // How a sign-in code reached the operator.
    enum class CodeWay { email, otherMac };

    // What a purchase came to: a note for the operator, the problem, and whether the payment
    // watch should follow it.
    struct Purchase {
        std::optional<QString> note;
        std::optional<HubProblem> problem;
        bool watch = false;
        bool stale = false;
    };

    explicit HubAccount(QObject *parent = nullptr);

    // --- the link ---
    bool joined() const { return m_token.has_value(); }
    // The device token; the engine's environment carries it.
    const std::optional<QString> &token() const { return m_token; }
    // Stores a new device token; false when the Keychain refuses it (nothing changed then).
    bool join(const QString &token);
    // Leaves the congregation: a new era, the Keychain's token and connect code removed, and
    // everything known of the account and billing dropped.
    void forget();

    // --- signing in ---
    QCoro::Task<QString> emailCode(QString address);
    // Redeems `code`. A code redeemed earlier whose token could not be stored is spent: a retry of
    // the same code, the same way, gets that answer again; any other code drops it.
    QCoro::Task<Hub::Joined> redeem(QString code, CodeWay way, QString deviceName);

    // --- the account ---
    const std::optional<Hub::Account> &account() const { return m_account; }
    // The one problem line of the account's requests.
    const std::optional<Problem> &accountProblem() const { return m_accountProblem; }
    // Loads may overlap: loading lasts until the last ends.
    bool accountLoading() const { return m_accountLoads > 0; }
    QCoro::Task<> loadAccount();
    // Each returns whether the change was made and its account kept.
    QCoro::Task<bool> addEmail(QString email);
    QCoro::Task<bool> setMainEmail(QString email);
    QCoro::Task<bool> removeEmail(QString email);
    QCoro::Task<bool> revokeDevice(qint64 id);
    // A code for another computer; its problem goes to the account's problem line.
    QCoro::Task<std::optional<Hub::PairingCode>> pairingCode();
    // Whether the hub still knows this computer; true when it refused the token (and revoked() was announced).
    QCoro::Task<bool> checkDevice();

    // --- the listener address ---
    bool changingSlug() const { return m_changingSlug; }
    // The slug the hub kept, or the problem; stale after a sign-out.
    QCoro::Task<HubAttempt<QString>> changeSlug(QString slug);

    // --- support ---
    QCoro::Task<qint64> sendLogs(QList<QJsonObject> lines, QString facts, QString note);

    // --- billing ---
    const std::optional<Hub::Billing> &billing() const { return m_billing; }
    // Re-reads billing; the answer is kept with its mode as the "HubBilling" preference. Errors
    // leave the last answer.
    QCoro::Task<> refreshBilling();
    // The last billing read ended without an answer, and none came since.
    bool billingReadFailed() const { return m_billingReadFailed; }
    // The meeting and payment history as last loaded, and the problem of the last load.
    const QList<Hub::Meeting> &meetings() const { return m_meetings; }
    const QList<Hub::Charge> &charges() const { return m_charges; }
    const std::optional<HubProblem> &historyProblem() const { return m_historyProblem; }
    // Whether a history answer arrived for this link (an empty history is then known to be empty).
    bool historyLoaded() const { return m_historyLoaded; }
    QCoro::Task<> loadHistory();

    // The saved card is charged directly: billing is known, has a card and saving cards is offered.
    bool oneClick() const;
    // The bundle being bought, while a purchase runs.
    std::optional<int> buying() const { return m_buying; }
    // Buys the bundle of `usd` dollars, on the saved card in one click when it can be charged, else
    // on the payment page (saving the card when asked and offered). Nothing while one runs.
    QCoro::Task<Purchase> buy(int usd, bool saveCard);
    // The card page to open; the saved card removed; automatic top-up changed (each then re-reads billing).
    QCoro::Task<HubAttempt<QUrl>> cardSetup();
    QCoro::Task<std::optional<HubProblem>> removeCard();
    QCoro::Task<std::optional<HubProblem>> setAutoTopUp(bool enabled, int usd);
    // The account page, signed in; nothing without a link.
    QCoro::Task<std::optional<QUrl>> accountLink();

Q_SIGNALS:
    void joinedChanged();
    void accountChanged();
    void accountProblemChanged();
    void accountLoadingChanged();
    void changingSlugChanged();
    void billingChanged();
    void historyChanged();
    void buyingChanged();
    // A one-click purchase goes to the payment page instead, for this reason.
    void checkoutInstead(const QString &reason);
    // The hub no longer accepts the token of the present era.
    void revoked();
    // An e-mail change was taken; this is the congregation's main address now.
    void mainEmailTaken(const QString &address);

private:
    template <typename T>
    QCoro::Task<HubAttempt<T>> send(QCoro::Task<T> request);
    QCoro::Task<HubAttempt<bool>> send(QCoro::Task<> request);
    QCoro::Task<bool> changeAccount(QCoro::Task<Hub::Account> change);
    QCoro::Task<bool> changeEmails(QCoro::Task<Hub::Account> change);
    QCoro::Task<std::optional<HubProblem>> changeBilling(QCoro::Task<> change);
    QCoro::Task<Purchase> runPurchase(int usd, bool saveCard);
    void setAccount(const std::optional<Hub::Account> &account);
    void setAccountProblem(const std::optional<Problem> &problem);
    void setBilling(const std::optional<Hub::Billing> &billing);
    void setBillingReadFailed(bool failed);
    void setChangingSlug(bool changing);
    void setBuying(std::optional<int> usd);

    std::optional<QString> m_token;
    // Grows with every departure from the congregation.
    quint64 m_era = 0;

    struct Redeemed {
        QString code;
        CodeWay way;
        Hub::Joined joined;
    };
    std::optional<Redeemed> m_redeemed;

    std::optional<Hub::Account> m_account;
    std::optional<Problem> m_accountProblem;
    int m_accountLoads = 0;
    bool m_changingSlug = false;

    std::optional<Hub::Billing> m_billing;
    bool m_billingReadFailed = false;
    QList<Hub::Meeting> m_meetings;
    QList<Hub::Charge> m_charges;
    std::optional<HubProblem> m_historyProblem;
    bool m_historyLoaded = false;
    std::optional<int> m_buying;
    TopUpRequest m_topUps;
};
