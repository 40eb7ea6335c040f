#pragma once

#include "hub/BillingRecords.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The texts of the billing pane, computed from the hub's records alone.
namespace BillingText {

// Hours with one decimal, a trailing ".0" dropped: 2.0 → "2", 1.5 → "1.5", 12.96 → "13".
QString hours(double value);
// Dollars with cents: "$7.00", "-$12.50".
QString usd(double amount);
// A bundle's price after the discount: "$20", "$45" (10% off 50), "$22.50" (10% off 25).
QString price(int usd, std::optional<int> discountPercent);
// The list price per hour of a bundle: "$5.00/h".
QString perHour(double usdPerHour);
// The question before a one-click purchase; empty without a bundle.
QString confirmBuyTitle(const Hub::Billing &billing, const std::optional<Hub::Bundle> &bundle);
// The line under the hour figures, naming the next free hour when the hub gives it.
QString freeLine(const Hub::Billing &billing, const QLocale &locale = QLocale());
// The footer of the buying section.
QString buyFooter(const Hub::Billing &billing);
// The buying-unavailable text.
QString buyingUnavailable();
// The line beside the spinner while a purchase runs, naming the price confirmed.
QString buyingText(const QString &price, bool oneClick);
// The pane's line while the hub has given no billing answer.
QString unreachable();

// "expires 04/31"; nothing unless both the month and the year are known.
std::optional<QString> cardExpiry(const Hub::Card &card);
// A choice of the automatic top-up picker: "$20 · 4 hours".
QString bundleChoice(const Hub::Bundle &bundle);
// The footer of the automatic top-up section.
QString autoFooter(const Hub::Billing &billing);
// The footer of the account-page section.
QString accountFooter();

// What a meeting cost: "own key", "included", "$3.00 (part free)", "free" or "no speech".
QString cost(const Hub::Meeting &meeting);
// The meeting's languages by their English names, joined with ", ".
QString languages(const Hub::Meeting &meeting);
// "3.00 hours".
QString meetingHours(const Hub::Meeting &meeting);
// The label of a charge's kind; an unknown kind is shown as the hub named it.
QString kind(const Hub::Charge &charge);
// A charge's amount: "+$25.00" for money in, "-$12.50" or "$0.00" otherwise.
QString chargeAmount(const Hub::Charge &charge);
// A charge's hours ("5 hours"); nothing when the hub gives none and for a refund.
std::optional<QString> chargeHours(const Hub::Charge &charge);

// A date in the locale's long form with the weekday left out and the month abbreviated ("Dec 29, 2026").
QString abbreviatedDate(const QDate &date, const QLocale &locale = QLocale());
// The moment's local date as above, then its time in the locale's short form.
QString abbreviatedDateTime(const QDateTime &moment, const QLocale &locale = QLocale());

}
