/*
 * Converts the hub's billing, meeting and charge JSON into the console's records, and makes the
 * texts that name a card and identify a charge. Scalar fields go through the HubJson readers,
 * which yield nothing for a missing, mistyped or out-of-range value; the read functions then
 * choose a default or leave the optional empty. Billing::read derives some fields from ones it has
 * just set, so the order of its assignments matters.
 */
#include "hub/BillingRecords.h"

#include "base/InputLimits.h"
#include "hub/HubJson.h"

#include <QJsonArray>

#include <algorithm>

using namespace HubJson;

namespace {
Hub::ChargeKind chargeKind(const QString &name)
{
    if (name == u"top_up")
        return Hub::ChargeKind::topUp;
    if (name == u"manual_credit")
        return Hub::ChargeKind::manualCredit;
    if (name == u"free_hours")
        return Hub::ChargeKind::freeHours;
    if (name == u"refund")
        return Hub::ChargeKind::refund;
    return Hub::ChargeKind::unknown;
}

const QString bullet = QString(QChar(0x2022));
// A price in whole dollars: what a bundle costs, what automatic top-up charges.
const int largestPrice = int(InputLimits::hubFigure);

// An object with an unusable price or hours is skipped and the rest are kept, in the hub's order.
QList<Hub::Bundle> offeredBundles(const QJsonObject &object)
{
    QList<Hub::Bundle> bundles;
    for (const QJsonObject &item : objects(object, QStringLiteral("bundles"))) {
        const std::optional<int> usd = integerIn(item, QStringLiteral("usd"), 1, largestPrice);
        const std::optional<double> hours = figure(item, QStringLiteral("hours"));
        // Zero hours must be refused here because the hours are the divisor in the next step.
        if (!usd || !hours || !(*hours > 0))
            continue;
        // Without a stated rate it comes from the pair: 40 dollars for 10 hours gives 4.0 per
        // hour.
        const double perHour = unsignedFigure(item, QStringLiteral("usd_per_hour")).value_or(*usd / *hours);
        bundles.append({*usd, *hours, perHour});
    }
    return bundles;
}

// The older form: amounts in "buy_usd" at one rate.
QList<Hub::Bundle> amountBundles(const QJsonObject &object)
{
    QList<int> usds;
    for (const QJsonValue amount : object.value(QStringLiteral("buy_usd")).toArray()) {
        const std::optional<int> usd = smallInteger(amount);
        // One bad amount discards the whole list, unlike offeredBundles, which skips only the bad
        // entry.
        if (!usd || *usd < 1 || *usd > largestPrice)
            return {};
        usds.append(*usd);
    }
    const double rate = unsignedFigure(object, QStringLiteral("usd_per_language_hour")).value_or(5.0);
    QList<Hub::Bundle> bundles;
    // Hours are derived from the rate: 20 dollars at 5.0 gives 4 hours. The floor of 0.01 applies
    // to the divisor only and prevents a division by zero when the hub states a rate of 0.
    for (int usd : std::as_const(usds))
        bundles.append({usd, usd / std::max(rate, 0.01), rate});
    return bundles;
}

// No field is required: a month of 13, for example, leaves expMonth empty and the card is still
// returned.
Hub::Card readCard(const QJsonObject &object)
{
    Hub::Card card;
    card.brand = text(object, QStringLiteral("brand")).value_or(QString());
    card.last4 = text(object, QStringLiteral("last4")).value_or(QString());
    card.expMonth = integerIn(object, QStringLiteral("exp_month"), 1, 12);
    card.expYear = integerIn(object, QStringLiteral("exp_year"), 1970, 9999);
    return card;
}
}

QString Hub::Card::displayBrand() const
{
    // This test has to come first, since at(0) below needs a non-empty string.
    if (brand.isEmpty())
        return QStringLiteral("Card");
    if (brand == u"amex")
        return QStringLiteral("Amex");
    // The first character as a whole (a surrogate pair stays together).
    const qsizetype firstLength = brand.at(0).isHighSurrogate() && brand.size() > 1 ? 2 : 1;
    return brand.left(firstLength).toUpper() + brand.mid(firstLength);
}

QString Hub::Card::label() const
{
    return last4.isEmpty() ? displayBrand() : displayBrand() + u' ' + bullet.repeated(4) + last4;
}

QString Hub::Card::shortLabel() const
{
    return last4.isEmpty() ? displayBrand() : displayBrand() + u' ' + bullet.repeated(2) + last4;
}

Hub::Billing Hub::Billing::read(const QJsonObject &object)
{
    Billing billing;
    billing.modeName = text(object, QStringLiteral("billing")).value_or(QStringLiteral("credits"));
    billing.mode = billingMode(billing.modeName);
    // Read with the signed reader, so a negative balance is kept.
    billing.balanceUSD = figure(object, QStringLiteral("balance_usd")).value_or(0);
    billing.hoursLeft = figure(object, QStringLiteral("language_hours_left"));
    // The hub gives minutes inside a nested object: 90 becomes 1.5 hours. HubJson::object is
    // qualified because the parameter of the same name hides it.
    billing.freeLeftHours =
        unsignedFigure(HubJson::object(object, QStringLiteral("balance")), QStringLiteral("free_left_min")).value_or(0) / 60.0;
    // The fallback uses hoursLeft and freeLeftHours, so both must be set before this: 10 hours
    // left with 1.5 free gives 8.5 paid.
    billing.paidHoursLeft =
        figure(object, QStringLiteral("paid_hours_left")).value_or(billing.hoursLeft.value_or(0) - billing.freeLeftHours);
    billing.freeResetsAt = date(object, QStringLiteral("free_resets_at"));
    billing.outOfCredit = boolean(object, QStringLiteral("out_of_credit")).value_or(false);
    billing.canBuy = boolean(object, QStringLiteral("can_buy")).value_or(false);
    billing.bundles = offeredBundles(object);
    // The older form is tried only when "bundles" yielded nothing usable.
    if (billing.bundles.isEmpty())
        billing.bundles = amountBundles(object);
    billing.message = text(object, QStringLiteral("message")).value_or(QString());
    // The test keeps "no card" distinct: HubJson::object returns an empty object for a missing
    // key, which readCard would turn into a card without a brand.
    if (hasObject(object, QStringLiteral("card")))
        billing.card = readCard(HubJson::object(object, QStringLiteral("card")));
    // A missing "auto_topup" reads as an empty object, so the three fields below take their
    // defaults: off, 20 dollars, 1 hour.
    const QJsonObject autoTopUp = HubJson::object(object, QStringLiteral("auto_topup"));
    billing.autoTopUp.enabled = boolean(autoTopUp, QStringLiteral("enabled")).value_or(false);
    billing.autoTopUp.usd = integerIn(autoTopUp, QStringLiteral("usd"), 1, largestPrice).value_or(20);
    billing.autoTopUp.belowHours = unsignedFigure(autoTopUp, QStringLiteral("below_hours")).value_or(1.0);
    billing.discountPercent = integerIn(HubJson::object(object, QStringLiteral("discount")), QStringLiteral("percent"), 0, 100);
    billing.canSaveCard = boolean(object, QStringLiteral("can_save_card")).value_or(false);
    return billing;
}

Hub::Meeting Hub::Meeting::read(const QJsonObject &object)
{
    Meeting meeting;
    if (const std::optional<QDateTime> started = date(object, QStringLiteral("started_at")))
        meeting.startedAt = *started;
    meeting.endedAt = date(object, QStringLiteral("ended_at"));
    const QJsonValue languages = object.value(QStringLiteral("languages"));
    const QJsonArray list = languages.toArray();
    // Codes are taken all or none: one entry that is not a string leaves languages empty. A
    // missing list passes the test as an empty one.
    if (std::all_of(list.begin(), list.end(), [](const QJsonValue &value) { return value.isString(); })) {
        for (const QJsonValue code : list)
            meeting.languages.append(code.toString());
    }
    meeting.languageHours = unsignedFigure(object, QStringLiteral("language_hours")).value_or(0);
    meeting.freeMinutes = unsignedFigure(object, QStringLiteral("free_minutes")).value_or(0);
    meeting.paidMinutes = unsignedFigure(object, QStringLiteral("paid_minutes")).value_or(0);
    meeting.costUSD = unsignedFigure(object, QStringLiteral("cost_usd")).value_or(0);
    // A missing name becomes unknown here, whereas Billing::read takes it as "credits".
    meeting.billing = billingMode(text(object, QStringLiteral("billing")).value_or(QString()));
    return meeting;
}

Hub::Charge Hub::Charge::read(const QJsonObject &object)
{
    Charge charge;
    charge.kindName = text(object, QStringLiteral("kind")).value_or(QString());
    charge.kind = chargeKind(charge.kindName);
    if (const std::optional<QDateTime> at = date(object, QStringLiteral("at")))
        charge.at = *at;
    charge.amountUSD = figure(object, QStringLiteral("amount_usd")).value_or(0);
    // An absent key leaves hours empty, while a key with an unusable value gives 0.
    if (object.contains(QStringLiteral("hours")))
        charge.hours = unsignedFigure(object, QStringLiteral("hours")).value_or(0);
    return charge;
}

QString Hub::Charge::id() const
{
    // The shortest form drops a zero fraction, so 100000 ms prints as "100" and gets ".0" added
    // below, while 1500 ms is already "1.5". Changing this format changes the identity of the
    // rows.
    QString seconds = QString::number(at.toMSecsSinceEpoch() / 1000.0, 'f', QLocale::FloatingPointShortest);
    if (!seconds.contains(u'.'))
        seconds += QStringLiteral(".0");
    return kindName + seconds;
}
