/*
 * Turns the hub's billing records into the English strings the billing widgets show. Nothing is
 * kept between calls except compiled patterns, so the functions can be called in any order. The
 * longer sentences take their figures from hours() and price(), so a bundle reads alike on its
 * button and in the purchase question. Moments are moved to local time before their date is taken,
 * and the locale words only the dates and times.
 */
#include "ui/settings/billing/BillingText.h"

#include "base/Deployment.h"
#include "base/Format.h"
#include "core/OutputLanguage.h"
#include "hub/HubAddress.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

QString BillingText::hours(double value)
{
    QString text = Format::fixed(value, 1);
    // The suffix is tested after rounding, so 12.96 first becomes "13.0" and then loses it, while
    // 1.5 keeps its decimal.
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString BillingText::usd(double amount)
{
    // The amount is negated so that the minus stands before the dollar sign: -12.5 gives
    // "-$12.50", not "$-12.50".
    if (amount < 0)
        return QStringLiteral("-$") + Format::fixed(-amount, 2);
    return u'$' + Format::fixed(amount, 2);
}

QString BillingText::price(int usd, std::optional<int> discountPercent)
{
    if (!discountPercent)
        return u'$' + QString::number(usd);
    // Multiplying before dividing keeps the product a whole number, so a whole result is exact and
    // the floor test below is reliable: 10% off 50 is 4500 / 100 = 45, shown as "$45"; off 25 it
    // is 2250 / 100 = 22.5, shown as "$22.50".
    const double discounted = double(100 - *discountPercent) * double(usd) / 100.0;
    if (discounted == std::floor(discounted))
        return u'$' + QString::number(qint64(discounted));
    return u'$' + Format::fixed(discounted, 2);
}

QString BillingText::perHour(double usdPerHour)
{
    return u'$' + Format::fixed(usdPerHour, 2) + QStringLiteral("/h");
}

QString BillingText::confirmBuyTitle(const Hub::Billing &billing, const std::optional<Hub::Bundle> &bundle)
{
    if (!bundle)
        return QString();
    const QString card = billing.card ? billing.card->shortLabel() : QStringLiteral("your card");
    return QStringLiteral("Buy ") + hours(bundle->hours) + QStringLiteral(" hours for ")
        + price(bundle->usd, billing.discountPercent) + QStringLiteral(" on ") + card + u'?';
}

QString BillingText::freeLine(const Hub::Billing &billing, const QLocale &locale)
{
    QString line = QStringLiteral("One language-hour free every month; unused free time doesn't carry over.");
    // The same moment can fall on different days in two time zones, so it is made local before its
    // date is taken.
    if (billing.freeResetsAt)
        line += QStringLiteral(" Next free hour: ") + abbreviatedDate(billing.freeResetsAt->toLocalTime().date(), locale)
            + u'.';
    return line
        + QStringLiteral(" An hour is one language for one hour of speech: a meeting translated into two languages "
                         "uses two hours an hour. Listeners are unlimited.");
}

QString BillingText::buyFooter(const Hub::Billing &billing)
{
    // A card alone isn't enough: without canSaveCard the text speaks of the browser payment page
    // even when a card is on record.
    if (billing.card && billing.canSaveCard)
        return QStringLiteral("One click charges your saved card (") + billing.card->label()
            + QStringLiteral("). Hours don't expire. Unused hours can be refunded on request. The receipt goes to the "
                             "congregation's main e-mail.");
    return QStringLiteral("Hours don't expire. Unused hours can be refunded on request. A secure payment page opens in "
                          "your browser; the receipt goes to the congregation's main e-mail.");
}

QString BillingText::buyingUnavailable()
{
    return QStringLiteral("Buying credit isn't available yet. Write to ") + QString::fromLatin1(Deployment::supportEmail)
        + u'.';
}

// The price is text the caller has already formatted, and it hides the function of that name here;
// without oneClick it isn't used.
QString BillingText::buyingText(const QString &price, bool oneClick)
{
    if (oneClick)
        return QStringLiteral("Charging your card for ") + price + QStringLiteral("…");
    return QStringLiteral("Opening the payment page…");
}

QString BillingText::unreachable()
{
    return QStringLiteral("Can't reach ") + HubAddress::hostForMessages() + QStringLiteral(" right now.");
}

std::optional<QString> BillingText::cardExpiry(const Hub::Card &card)
{
    if (!card.expMonth || !card.expYear)
        return std::nullopt;
    // The month is padded to two digits and the year cut to its last two: 4 and 2031 give "expires
    // 04/31".
    return QStringLiteral("expires %1/%2").arg(*card.expMonth, 2, 10, QLatin1Char('0')).arg(*card.expYear % 100);
}

QString BillingText::bundleChoice(const Hub::Bundle &bundle)
{
    return u'$' + QString::number(bundle.usd) + QStringLiteral(" · ") + hours(bundle.hours) + QStringLiteral(" hours");
}

QString BillingText::autoFooter(const Hub::Billing &billing)
{
    if (!billing.card)
        return QStringLiteral("Save a card to turn this on.");
    // The threshold comes from the record; the limits named after it are only words here, and
    // nothing in this function enforces them.
    return QStringLiteral("After a meeting, if fewer than ") + hours(billing.autoTopUp.belowHours)
        + QStringLiteral(" paid hour is left, your card is charged for this bundle: never during a meeting, at most once "
                         "a day. Each time, the main e-mail gets a note. If the card fails, automatic top-up turns off.");
}

QString BillingText::accountFooter()
{
    return QStringLiteral("Opens your account on ") + QString::fromLatin1(Deployment::websiteDomain)
        + QStringLiteral(", already signed in: buy credit, change the card, see receipts, or redeem a code from Vorlune.");
}

QString BillingText::cost(const Hub::Meeting &meeting)
{
    // The billing mode is tested first, so a cost recorded for an own-key or internal meeting is
    // not shown.
    if (meeting.billing == Hub::BillingMode::ownKey)
        return QStringLiteral("own key");
    if (meeting.billing == Hub::BillingMode::internal)
        return QStringLiteral("included");
    if (meeting.costUSD > 0)
        return usd(meeting.costUSD) + (meeting.freeMinutes > 0 ? QStringLiteral(" (part free)") : QString());
    // A meeting without a cost is told apart by its language-hours: 0.5 gives "free", 0 gives "no
    // speech".
    if (meeting.languageHours > 0)
        return QStringLiteral("free");
    return QStringLiteral("no speech");
}

QString BillingText::languages(const Hub::Meeting &meeting)
{
    QStringList names;
    for (const QString &code : meeting.languages)
        names.append(OutputLanguage::name(code));
    return names.join(QStringLiteral(", "));
}

QString BillingText::meetingHours(const Hub::Meeting &meeting)
{
    return Format::fixed(meeting.languageHours, 2) + QStringLiteral(" hours");
}

QString BillingText::kind(const Hub::Charge &charge)
{
    // With no default branch, a compiler that checks switches over enums can point out a kind
    // added later.
    switch (charge.kind) {
    case Hub::ChargeKind::topUp:
        return QStringLiteral("Credit bought");
    case Hub::ChargeKind::manualCredit:
        return QStringLiteral("Credit added");
    case Hub::ChargeKind::freeHours:
        return QStringLiteral("Free hours (code)");
    case Hub::ChargeKind::refund:
        return QStringLiteral("Refund");
    case Hub::ChargeKind::unknown:
        break;
    }
    return charge.kindName;
}

QString BillingText::chargeAmount(const Hub::Charge &charge)
{
    // The minus comes from usd() itself, so only the plus is added here; zero gets neither sign.
    return (charge.amountUSD > 0 ? QStringLiteral("+") : QString()) + usd(charge.amountUSD);
}

std::optional<QString> BillingText::chargeHours(const Hub::Charge &charge)
{
    // A refund shows no hours even when the hub gives them.
    if (!charge.hours || charge.kind == Hub::ChargeKind::refund)
        return std::nullopt;
    return hours(*charge.hours) + QStringLiteral(" hours");
}

QString BillingText::abbreviatedDate(const QDate &date, const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday goes with the separator that joins it to the rest, before or after it.
    static const QRegularExpression leadingWeekday(QStringLiteral("^d{4}[^dMy]*"));
    static const QRegularExpression trailingWeekday(QStringLiteral("[^dMy]*d{4}$"));
    // "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy" here and "MMM d, yyyy" below; a format that ends
    // in the weekday loses it through the second pattern. The class [^dMy] stops at the next date
    // field, so only separators go along.
    format.remove(leadingWeekday);
    format.remove(trailingWeekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format);
}

QString BillingText::abbreviatedDateTime(const QDateTime &moment, const QLocale &locale)
{
    // Date and time both come from this one local value, so they agree near midnight.
    const QDateTime local = moment.toLocalTime();
    // The short time without seconds, which some locales' short format (C's among them) keeps.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?(\\.z+)?"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The separator before the seconds goes with them: "h:mm:ss AP" becomes "h:mm AP".
    format.remove(seconds);
    return abbreviatedDate(local.date(), locale) + QStringLiteral(", ") + locale.toString(local.time(), format);
}
