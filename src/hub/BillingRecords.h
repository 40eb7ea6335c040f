#pragma once

#include "hub/BillingMode.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The hub's records of the congregation's billing, as the console keeps them.
namespace Hub {

// An amount of credit on offer.
struct Bundle {
    int usd = 0;
    double hours = 0;
    double usdPerHour = 0;
    bool operator==(const Bundle &) const = default;
};

// The saved payment card.
struct Card {
    QString brand;
    QString last4;
    std::optional<int> expMonth;
    std::optional<int> expYear;

    // "Visa ••••4242"; the brand alone without last four digits.
    QString label() const;
    // "Visa ••4242".
    QString shortLabel() const;
    // "Card" for no brand, "Amex" for "amex", else the brand with a capital first letter.
    QString displayBrand() const;
    bool operator==(const Card &) const = default;
};

struct AutoTopUp {
    bool enabled = false;
    int usd = 20;
    double belowHours = 1.0;
    bool operator==(const AutoTopUp &) const = default;
};

// The congregation's billing state.
struct Billing {
    BillingMode mode = BillingMode::credits;
    // The mode as the hub named it, which the "HubBilling" preference keeps.
    QString modeName = QStringLiteral("credits");
    double balanceUSD = 0;
    std::optional<double> hoursLeft;
    double freeLeftHours = 0;
    double paidHoursLeft = 0;
    std::optional<QDateTime> freeResetsAt;
    bool outOfCredit = false;
    bool canBuy = false;
    QList<Bundle> bundles;
    QString message;
    std::optional<Card> card;
    AutoTopUp autoTopUp;
    std::optional<int> discountPercent;
    bool canSaveCard = false;

    static Billing read(const QJsonObject &object);
    bool operator==(const Billing &) const = default;
};

// One row of the meeting history; identified by `startedAt`.
struct Meeting {
    QDateTime startedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    std::optional<QDateTime> endedAt;
    QStringList languages;
    double languageHours = 0;
    double freeMinutes = 0;
    double paidMinutes = 0;
    double costUSD = 0;
    // How the meeting was paid for; unknown when the hub does not say.
    BillingMode billing = BillingMode::unknown;

    static Meeting read(const QJsonObject &object);
    bool operator==(const Meeting &) const = default;
};

// What a row of the payment history was, as the hub names it: credit bought ("top_up") or added
// by hand ("manual_credit"), free hours from a code ("free_hours"), a refund ("refund"), or a kind
// the console does not know.
enum class ChargeKind { topUp, manualCredit, freeHours, refund, unknown };

// One row of the payment history.
struct Charge {
    ChargeKind kind = ChargeKind::unknown;
    // The kind as the hub named it: shown for an unknown kind, and part of the row's identity.
    QString kindName;
    QDateTime at = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    double amountUSD = 0;
    std::optional<double> hours;

    // `kindName` followed by `at` in seconds since 1970 with at least one decimal ("top_up100.0").
    QString id() const;
    static Charge read(const QJsonObject &object);
    bool operator==(const Charge &) const = default;
};

struct Usage {
    QList<Meeting> meetings;
    QList<Charge> charges;
};

// The outcome of a one-click top-up: paid (with the text to show), the card needs its holder's
// confirmation on the payment service's page, or the saved card cannot be charged this way and the
// payment page is needed instead (with the hub's reason).
struct TopUpResult {
    enum class Kind { paid, confirm, checkout };
    Kind kind = Kind::paid;
    QString message;
    QUrl url;

    static TopUpResult paid(QString message) { return {Kind::paid, std::move(message), {}}; }
    static TopUpResult confirm(QUrl url) { return {Kind::confirm, {}, std::move(url)}; }
    static TopUpResult checkout(QString reason) { return {Kind::checkout, std::move(reason), {}}; }
    bool operator==(const TopUpResult &) const = default;
};

}
