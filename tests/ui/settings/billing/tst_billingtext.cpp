/*
 * Checks the strings that BillingText builds from the hub's billing values, and the ids, amounts
 * and discounts that TopUpRequest gives out for a run of purchases. Qt Test pairs a slot ending in
 * _data with the slot of the same base name and runs the second once for each row, so the names
 * and types in QFETCH must match the addColumn calls. Each row's expected text is written out in
 * full, which makes the tables the exact statement of the wording. Each test body makes its own
 * Billing or TopUpRequest, so rows do not depend on each other; within a TopUpRequest, next()
 * comes first and answered() then tells whether the outcome is known.
 */
#include "TestEnvironment.h"

#include "core/TopUpRequest.h"
#include "ui/settings/billing/BillingText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

using Hub::Billing;
using Hub::Bundle;
using Hub::Card;
using Hub::Charge;
using Hub::Meeting;

namespace {
// Month and year default to absent, so that only the expiry rows have to give them.
Card card(const QString &brand, const QString &last4, std::optional<int> month = std::nullopt,
          std::optional<int> year = std::nullopt)
{
    return Card{brand, last4, month, year};
}

// Only the billing mode goes through Meeting::read, as it would from the hub's JSON. The other
// fields are assigned afterwards and replace whatever the reader put there for an object without
// them.
Meeting meeting(double hours, double cost, double freeMinutes, const QString &billing = QString(), QStringList languages = {})
{
    Meeting m = Meeting::read(QJsonObject{{"billing", billing}});
    m.languageHours = hours;
    m.costUSD = cost;
    m.freeMinutes = freeMinutes;
    m.languages = std::move(languages);
    return m;
}

// A charge as the hub lists it, kind by its name.
Charge charge(const QString &kind, double amount, std::optional<double> hours)
{
    // The row goes through Charge::read, so the charge tests cover the kind as the hub spells it
    // and not a value set by hand.
    QJsonObject row{{"kind", kind}, {"amount_usd", amount}};
    // Absent hours leave the key out altogether, which differs from sending a zero: the gift_card
    // row relies on this.
    if (hours)
        row.insert("hours", *hours);
    return Charge::read(row);
}

// A fixed locale keeps the expected dates independent of the language of the machine that runs the
// tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);
}

// The billing pane's text rules, each a table of the hub's values and the text shown.
class TestBillingText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Hours are rounded to one decimal, and a decimal of zero is dropped together with its point.
    void hours_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 1.5 << "1.5";
        // 12.96 rounds to 13.0 first and loses its ".0" afterwards; deciding whether the value is
        // whole before rounding would give "13.0".
        QTest::newRow("rounds up to whole") << 12.96 << "13";
        QTest::newRow("rounds down to zero") << 0.04 << "0";
        QTest::newRow("zero") << 0.0 << "0";
        // Guards the dropping of zeros: only a zero after the point may go, or 10 would turn into
        // 1.
        QTest::newRow("ten stays ten") << 10.0 << "10";
        // 10.25 is exact in binary and so a true tie between 10.2 and 10.3; the expected text
        // takes the even digit.
        QTest::newRow("one decimal kept") << 10.25 << "10.2";
        QTest::newRow("negative") << -1.5 << "-1.5";
    }
    void hours()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(BillingText::hours(value), text);
    }

    // Amounts keep two decimals even when whole, unlike price(), which drops them.
    void usd_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // The sign stands before the dollar sign, not between it and the digits.
        QTest::newRow("owed") << -12.5 << "-$12.50";
        QTest::newRow("whole") << 7.0 << "$7.00";
        QTest::newRow("zero") << 0.0 << "$0.00";
        QTest::newRow("cents") << 250.5 << "$250.50";
        // The rounding carries into the dollars: 3.999 becomes 4.00, not 3.99 or 3.100.
        QTest::newRow("rounds") << 3.999 << "$4.00";
    }
    void usd()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(BillingText::usd(amount), text);
    }

    // The price is in whole dollars and the discount in percent; cents appear only when the
    // discounted price is not whole.
    void price_data()
    {
        QTest::addColumn<int>("usd");
        // Qt Test checks the type of each value streamed into a row against its column, so the
        // rows spell out std::optional<int> where a bare number would not fit.
        QTest::addColumn<std::optional<int>>("discount");
        QTest::addColumn<QString>("text");
        QTest::newRow("no discount") << 20 << std::optional<int>() << "$20";
        // 50 less 10% is exactly 45, so no cents are shown; the next row, 25 less 2.50, needs
        // them.
        QTest::newRow("10% of 50 is whole") << 50 << std::optional<int>(10) << "$45";
        QTest::newRow("10% of 25 has cents") << 25 << std::optional<int>(10) << "$22.50";
        // A discount of zero reads the same as none.
        QTest::newRow("0%") << 50 << std::optional<int>(0) << "$50";
        QTest::newRow("100%") << 50 << std::optional<int>(100) << "$0";
        // 33% of 10 is 3.30, which leaves 6.70: the second decimal stays even though it is a zero.
        QTest::newRow("33% of 10") << 10 << std::optional<int>(33) << "$6.70";
        QTest::newRow("15% of 10") << 10 << std::optional<int>(15) << "$8.50";
    }
    void price()
    {
        QFETCH(int, usd);
        QFETCH(std::optional<int>, discount);
        QFETCH(QString, text);
        QCOMPARE(BillingText::price(usd, discount), text);
    }

    // The question joins three rules tested on their own: hours as in hours(), money as in
    // price(), and the card by its brand and last digits.
    void confirmBuyTitle_data()
    {
        QTest::addColumn<std::optional<Card>>("card");
        QTest::addColumn<std::optional<int>>("discount");
        QTest::addColumn<std::optional<Bundle>>("bundle");
        QTest::addColumn<QString>("title");
        // In order: the price in whole dollars, the hours, and the dollars an hour, here 25 / 5 =
        // 5.
        const Bundle bundle{25, 5.0, 5.0};
        QTest::newRow("visa") << std::optional(card("visa", "4242")) << std::optional<int>() << std::optional(bundle)
                              << "Buy 5 hours for $25 on Visa ••4242?";
        // The 10% comes off the 25 dollars in the question too, giving 22.50. The card's last
        // digits are text, so 0005 keeps its zeros.
        QTest::newRow("discounted") << std::optional(card("amex", "0005")) << std::optional<int>(10) << std::optional(bundle)
                                    << "Buy 5 hours for $22.50 on Amex ••0005?";
        QTest::newRow("half hours") << std::optional(card("", "")) << std::optional<int>()
                                    << std::optional(Bundle{10, 2.5, 4.0}) << "Buy 2.5 hours for $10 on Card?";
        // Without a card there is no brand or number to name, so the question falls back on "your
        // card".
        QTest::newRow("no card") << std::optional<Card>() << std::optional<int>() << std::optional(bundle)
                                 << "Buy 5 hours for $25 on your card?";
        QTest::newRow("no bundle") << std::optional(card("visa", "4242")) << std::optional<int>() << std::optional<Bundle>()
                                   << "";
    }
    void confirmBuyTitle()
    {
        QFETCH(std::optional<Card>, card);
        QFETCH(std::optional<int>, discount);
        QFETCH(std::optional<Bundle>, bundle);
        QFETCH(QString, title);
        // Only the card and the discount are set, the two billing values this question varies with
        // in the table.
        Billing billing;
        billing.card = card;
        billing.discountPercent = discount;
        QCOMPARE(BillingText::confirmBuyTitle(billing, bundle), title);
    }

    // The line has two fixed parts, and the sentence with the date goes between them only when the
    // hub gives a reset date.
    void freeLine_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("resets");
        QTest::addColumn<QString>("line");
        // Starts without a trailing space, while the date sentence and the closing part each bring
        // their own leading one; the pieces therefore join with single spaces whether or not the
        // date is there.
        const QString first = QStringLiteral("One language-hour free every month; unused free time doesn't carry over.");
        const QString last = QStringLiteral(" An hour is one language for one hour of speech: a meeting translated into two "
                                            "languages uses two hours an hour. Listeners are unlimited.");
        QTest::newRow("no date") << std::optional<QDateTime>() << first + last;
        // Noon, so that the local date is the same in every time zone the tests may run in but the farthest.
        QTest::newRow("date") << std::optional(QDateTime(QDate(2026, 12, 29), QTime(12, 0), Qt::UTC))
                              << first + QStringLiteral(" Next free hour: Dec 29, 2026.") + last;
    }
    void freeLine()
    {
        QFETCH(std::optional<QDateTime>, resets);
        QFETCH(QString, line);
        Billing billing;
        billing.freeResetsAt = resets;
        // The locale is passed in, so "Dec 29, 2026" does not follow the system's settings.
        QCOMPARE(BillingText::freeLine(billing, english), line);
    }

    // One Billing is changed step by step and each check builds on the values set before it, so
    // the order of the steps matters.
    void footers()
    {
        Billing billing;
        // Being allowed to save a card is not enough: with no card present, the footer still
        // describes the payment page.
        billing.canSaveCard = true;
        const QString page = QStringLiteral(
            "Hours don't expire. Unused hours can be refunded on request. A secure payment page "
            "opens in your browser; the receipt goes to the congregation's main e-mail.");
        QCOMPARE(BillingText::buyFooter(billing), page);
        // Without a card, the automatic top-up footer asks for one and leaves out the rules of
        // charging.
        QCOMPARE(BillingText::autoFooter(billing), QStringLiteral("Save a card to turn this on."));
        billing.card = card("visa", "4242");
        // The threshold of 1.0 appears below as "1 paid hour", without a decimal.
        billing.autoTopUp.belowHours = 1.0;
        QCOMPARE(BillingText::buyFooter(billing),
                 QStringLiteral("One click charges your saved card (Visa ••••4242). Hours don't expire. Unused hours can be "
                                "refunded on request. The receipt goes to the congregation's main e-mail."));
        QCOMPARE(BillingText::autoFooter(billing),
                 QStringLiteral("After a meeting, if fewer than 1 paid hour is left, your card is charged for this bundle: "
                                "never during a meeting, at most once a day. Each time, the main e-mail gets a note. If the "
                                "card fails, automatic top-up turns off."));
        // A fraction stays in the sentence as "0.5". Only the start is compared, since the rest of
        // the text was checked in full above.
        billing.autoTopUp.belowHours = 0.5;
        QVERIFY(BillingText::autoFooter(billing).startsWith(QStringLiteral("After a meeting, if fewer than 0.5 paid hour")));
        // A card the hub does not let the pane charge sends the purchase to the payment page.
        billing.canSaveCard = false;
        // The card is still set here, so this shows that the one-click text needs both the card
        // and the permission.
        QCOMPARE(BillingText::buyFooter(billing), page);
    }

    // The expiry is the month in two digits, a slash and the year without its century.
    void cardExpiry_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<QString>("text"); // empty: none shown
        QTest::newRow("april 2031") << card("visa", "4242", 4, 2031) << "expires 04/31";
        QTest::newRow("december 2030") << card("visa", "4242", 12, 2030) << "expires 12/30";
        // The month is padded, 1 to 01, but the year is not: what remains of 2105 without its
        // century is 5.
        QTest::newRow("year 2105 has no leading zero") << card("visa", "4242", 1, 2105) << "expires 01/5";
        // Both parts are needed; a year alone gives no expiry, and neither does a month alone in
        // the next row.
        QTest::newRow("no month") << card("visa", "4242", std::nullopt, 2031) << "";
        QTest::newRow("no year") << card("visa", "4242", 4) << "";
    }
    void cardExpiry()
    {
        QFETCH(Card, card);
        QFETCH(QString, text);
        // The function returns nullopt when there is nothing to show; value_or lets that be
        // compared with a plain text column.
        QCOMPARE(BillingText::cardExpiry(card).value_or(QString()), text);
    }

    // Both texts come from one bundle: the choice takes its price and hours, the rate its third
    // value.
    void bundleTexts_data()
    {
        QTest::addColumn<Bundle>("bundle");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("perHour");
        QTest::newRow("whole hours") << Bundle{20, 4.0, 5.0} << "$20 · 4 hours"
                                     << "$5.00/h";
        // 50 dollars for 11.5 hours is 4.3478 an hour, which rounds to 4.35.
        QTest::newRow("half hours") << Bundle{50, 11.5, 4.3478} << "$50 · 11.5 hours"
                                    << "$4.35/h";
    }
    void bundleTexts()
    {
        QFETCH(Bundle, bundle);
        QFETCH(QString, choice);
        QFETCH(QString, perHour);
        QCOMPARE(BillingText::bundleChoice(bundle), choice);
        // perHour gets the rate itself and not the bundle, so it does not divide the price by the
        // hours.
        QCOMPARE(BillingText::perHour(bundle.usdPerHour), perHour);
    }

    // The billing mode is decisive where it is own_key or internal; otherwise the cost, the free
    // minutes and the hours choose the text.
    void cost_data()
    {
        QTest::addColumn<Meeting>("meeting");
        QTest::addColumn<QString>("text");
        // The 4 dollars are set on purpose: these two modes must hide an amount that is there.
        QTest::newRow("own key") << meeting(2, 4, 0, "own_key") << "own key";
        QTest::newRow("included") << meeting(2, 4, 0, "internal") << "included";
        QTest::newRow("paid by credit") << meeting(2, 4, 0, "credits") << "$4.00";
        // A mode without a text of its own falls through to the amount, so that a cost is still
        // shown.
        QTest::newRow("a mode unknown here is costed") << meeting(2, 4, 0, "sponsored") << "$4.00";
        // Three hours with 60 free minutes and a cost above zero: both free time and money were
        // used, hence the note after the amount.
        QTest::newRow("paid in part") << meeting(3, 3, 60) << "$3.00 (part free)";
        QTest::newRow("paid in full") << meeting(1, 5, 0) << "$5.00";
        // The 60 free minutes cover the whole hour and nothing is left to pay.
        QTest::newRow("free") << meeting(1, 0, 60) << "free";
        // The cost is zero here as well, but with no hours the meeting is not called free.
        QTest::newRow("no speech") << meeting(0, 0, 0) << "no speech";
    }
    void cost()
    {
        QFETCH(Meeting, meeting);
        QFETCH(QString, text);
        QCOMPARE(BillingText::cost(meeting), text);
    }

    // Hours in a meeting's line keep two decimals, unlike hours(), which shortens 3.00 to 3.
    void meetingLines_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("languageLine");
        QTest::addColumn<QString>("hoursLine");
        QTest::newRow("two known") << QStringList{"es", "fr"} << 3.0 << "Spanish, French"
                                   << "3.00 hours";
        // 1.005 has no exact binary form; the nearest double lies slightly below it, so two
        // decimals give 1.00 and not 1.01.
        QTest::newRow("unknown code upper-cased") << QStringList{"xx"} << 1.005 << "XX"
                                                  << "1.00 hours";
        QTest::newRow("none") << QStringList() << 0.0 << ""
                              << "0.00 hours";
    }
    void meetingLines()
    {
        QFETCH(QStringList, languages);
        QFETCH(double, hours);
        QFETCH(QString, languageLine);
        QFETCH(QString, hoursLine);
        const Meeting m = meeting(hours, 0, 0, QString(), languages);
        QCOMPARE(BillingText::languages(m), languageLine);
        QCOMPARE(BillingText::meetingHours(m), hoursLine);
    }

    // Kind, hours and amount are separate texts of one charge, each with its own rule for what the
    // hub sends.
    void charges_data()
    {
        QTest::addColumn<Charge>("charge");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("hours"); // empty: none shown
        QTest::addColumn<QString>("amount");
        QTest::newRow("top-up") << charge("top_up", 25, 5.0) << "Credit bought"
                                << "5 hours"
                                << "+$25.00";
        QTest::newRow("manual credit") << charge("manual_credit", 20, 4.5) << "Credit added"
                                       << "4.5 hours"
                                       << "+$20.00";
        // Zero gets no sign, while amounts above it get a plus.
        QTest::newRow("free hours") << charge("free_hours", 0, 3.0) << "Free hours (code)"
                                    << "3 hours"
                                    << "$0.00";
        // The charge does carry 2.5 hours; it is the refund kind that keeps them from being shown.
        QTest::newRow("refund hides its hours") << charge("refund", -12.5, 2.5) << "Refund"
                                                << ""
                                                << "-$12.50";
        // A kind without a text of its own is shown exactly as sent, so the charge still has a
        // name.
        QTest::newRow("unknown kind as sent") << charge("gift_card", 15, std::nullopt) << "gift_card"
                                              << ""
                                              << "+$15.00";
        // The names are matched exactly: "Top_Up" is not "top_up" and is shown as an unknown kind,
        // though its hours and amount still appear.
        QTest::newRow("case matters") << charge("Top_Up", 10, 2.0) << "Top_Up"
                                      << "2 hours"
                                      << "+$10.00";
    }
    void charges()
    {
        QFETCH(Charge, charge);
        QFETCH(QString, kind);
        QFETCH(QString, hours);
        QFETCH(QString, amount);
        QCOMPARE(BillingText::kind(charge), kind);
        QCOMPARE(BillingText::chargeHours(charge).value_or(QString()), hours);
        QCOMPARE(BillingText::chargeAmount(charge), amount);
    }

    // Order of the parts, month name and punctuation all come from the locale, as the German row
    // shows with its day first and its dots.
    void abbreviatedDate_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("english") << english << "Dec 29, 2026";
        QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany) << "29. Dez. 2026";
    }
    void abbreviatedDate()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(BillingText::abbreviatedDate(QDate(2026, 12, 29), locale), text);
    }

    // The short time, never with seconds, whatever the locale's short format holds.
    void abbreviatedDateTimeAddsTheTime_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("English") << english << QStringLiteral("7:30 PM");
        // This format would give 19:30:23 for the moment used below; the seconds must go.
        QTest::newRow("C, whose short format has seconds") << QLocale::c() << QStringLiteral("19:30");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("19:30");
        // The separator is a dot here, so seconds cannot be found by looking for a colon.
        QTest::newRow("Finnish, with dots") << QLocale(QLocale::Finnish, QLocale::Finland) << QStringLiteral("19.30");
    }
    void abbreviatedDateTimeAddsTheTime()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, time);
        // The 23 seconds are there to be noticed: if they got into the text, it would no longer
        // end with the expected time.
        const QDateTime moment(QDate(2026, 3, 1), QTime(19, 30, 23));
        const QString shown = BillingText::abbreviatedDateTime(moment, locale);
        // Comparing the end of the text also proves that nothing follows the minutes or the PM.
        QVERIFY2(shown.endsWith(QStringLiteral(", ") + time), qPrintable(shown));
        QVERIFY(shown.startsWith(BillingText::abbreviatedDate(moment.date(), locale)));
    }

    // --- request ids of one-click top-ups ----------------------------------------------------

    void topUpIds_data()
    {
        // Purchases in order: the amount pressed, whether the answer told the outcome, the amount
        // sent, and whether the id sent is the one before it.
        QTest::addColumn<QList<int>>("pressed");
        QTest::addColumn<QList<bool>>("settled");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QList<bool>>("repeats");
        // Each answer tells the outcome, so each press is a purchase of its own with a new id,
        // even at the same amount.
        QTest::newRow("every answer settles") << QList<int>{10, 10, 10} << QList<bool>{true, true, true}
                                              << QList<int>{10, 10, 10} << QList<bool>{false, false, false};
        // The first answer is lost, so the second press sends the same id. That one is answered,
        // and the third press gets a new id.
        QTest::newRow("lost answer, same amount again") << QList<int>{10, 10, 10} << QList<bool>{false, true, true}
                                                        << QList<int>{10, 10, 10} << QList<bool>{false, true, false};
        // The id is kept for as long as answers are lost: presses one to three share it, and only
        // the fourth, after a settled answer, starts afresh.
        QTest::newRow("lost twice, then settled") << QList<int>{25, 25, 25, 25} << QList<bool>{false, false, true, true}
                                                  << QList<int>{25, 25, 25, 25} << QList<bool>{false, true, true, false};
        // Pressing 25 while the 10 is unsettled sends the 10 again with its old id. Once that is
        // settled, the next press of 25 is sent as 25.
        QTest::newRow("lost answer, another amount asks the lost one again")
            << QList<int>{10, 25, 25} << QList<bool>{false, true, true} << QList<int>{10, 10, 25}
            << QList<bool>{false, true, false};
        // The 10 stays the open purchase through the press of 50, whose answer is lost too. The
        // third press settles it, so 50 is first sent on the fourth.
        QTest::newRow("lost, another amount lost too, then the same")
            << QList<int>{10, 50, 10, 50} << QList<bool>{false, false, true, true} << QList<int>{10, 10, 10, 50}
            << QList<bool>{false, true, true, false};
    }
    void topUpIds()
    {
        QFETCH(QList<int>, pressed);
        QFETCH(QList<bool>, settled);
        QFETCH(QList<int>, sent);
        QFETCH(QList<bool>, repeats);
        // One object serves the whole row, because it carries the unsettled purchase from one
        // press to the next.
        TopUpRequest requests;
        // The form of a random UUID: version digit 4, a variant digit from 8 to b, in lower case
        // and without the braces that QUuid adds by default.
        const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QString previous;
        for (qsizetype i = 0; i < pressed.size(); ++i) {
            const TopUpRequest::Purchase purchase = requests.next(pressed.at(i), std::nullopt);
            QVERIFY2(uuid.match(purchase.id).hasMatch(), qPrintable(purchase.id));
            QCOMPARE(purchase.usd, sent.at(i));
            // No id comes before the first one, so the first entry of "repeats" has to be false in
            // every row.
            QCOMPARE(purchase.id == previous, repeats.at(i));
            // Tells whether the outcome became known: false keeps the purchase for the next call
            // of next(), true lets it go.
            requests.answered(settled.at(i));
            QCOMPARE(requests.unsettled().has_value(), !settled.at(i));
            previous = purchase.id;
        }
    }

    // A lost purchase is asked again at the discount it was confirmed with, whatever is offered now.
    void lostPurchaseKeepsItsDiscount()
    {
        TopUpRequest requests;
        const TopUpRequest::Purchase lost = requests.next(25, 10);
        requests.answered(false);
        // The second press offers no discount, unlike the first, so the two sources of the
        // discount can be told apart.
        const TopUpRequest::Purchase again = requests.next(25, std::nullopt);
        QCOMPARE(again.id, lost.id);
        QCOMPARE(again.discountPercent, std::optional<int>(10));
        // 25 less the kept 10% is 22.50. With the discount offered at the second press, none, the
        // text would say $25.
        QCOMPARE(BillingText::buyingText(BillingText::price(again.usd, again.discountPercent), true),
                 QStringLiteral("Charging your card for $22.50…"));
    }
};

VORLUNE_TEST_MAIN(TestBillingText)
#include "tst_billingtext.moc"
