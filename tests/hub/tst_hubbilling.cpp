#include "HubTestSupport.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "hub/client/HubClient.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTest>
#include <QUuid>

#include <QCoro/QCoroNetworkReply>

using Hub::Bundle;

// Billing, usage and payment operations against the stand-in hub.
class HubBillingTest : public QObject {
    Q_OBJECT

    StandinHub hub;
    // Goes with each call to the client; checkoutBody() checks that it arrives in the
    // Authorization header.
    const QString token = StandinHub::seededToken();

    // The form setAnswer() takes for a successful JSON answer; failures are written out in full in
    // the tables.
    static QJsonObject ok(const QJsonValue &body) { return {{"status", 200}, {"json", body}}; }

    Hub::Billing billingOf(const QJsonObject &answer)
    {
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), ok(answer));
        auto outcome = runTask(HubClient::billing(token));
        hub.clearAnswers();
        return outcome.value.value_or(Hub::Billing{});
    }

    // A billing answer given as JSON text, so that it can hold figures no QJsonValue holds.
    std::optional<Hub::Billing> billingOfText(const QByteArray &json)
    {
        // "body" sends the text as it stands. Because it is not built from JSON values, the
        // content type has to be given along with it.
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"),
                      {{"status", 200}, {"body", QString::fromUtf8(json)}, {"content_type", "application/json"}});
        auto outcome = runTask(HubClient::billing(token));
        hub.clearAnswers();
        // Empty when the task failed, so the caller can tell a rejected answer from one full of
        // defaults.
        return outcome.value;
    }

    // What the browser does with a payment page: the stand-in completes the purchase when it is opened.
    static QCoro::Task<int> openInBrowser(QUrl url)
    {
        // The manager has to live until the reply has finished. As a local of the coroutine it
        // stays alive across the co_await, and so does the address, which is taken by value.
        QNetworkAccessManager network;
        // Declared after the manager and therefore destroyed before it. The manager is the reply's
        // parent, and in the opposite order it would delete the reply first and leave this pointer
        // to delete it again.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        co_await qCoro(reply.get()).waitForFinished();
        // 0 when no HTTP answer came, because the attribute is then missing. The tests expect 200.
        co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(hub.start()); }

    // Setting the address belongs here and not in initTestCase(): accountLinkWithoutNetwork()
    // stores another address, which would otherwise stay for any test after it.
    void init()
    {
        hub.useAsHub();
        hub.clearAnswers();
        hub.clearRequests();
    }

    // Fixes what each field holds when the hub says nothing. The total hours, the free hours'
    // reset, the card and the discount stay absent rather than 0, so "not told" remains distinct
    // from "none left".
    void emptyAnswerGivesDefaults()
    {
        const Hub::Billing billing = billingOf({});
        QCOMPARE(billing.mode, Hub::BillingMode::credits);
        QCOMPARE(billing.modeName, QStringLiteral("credits"));
        QCOMPARE(billing.balanceUSD, 0.0);
        QVERIFY(!billing.hoursLeft);
        QCOMPARE(billing.freeLeftHours, 0.0);
        QCOMPARE(billing.paidHoursLeft, 0.0);
        QVERIFY(!billing.freeResetsAt);
        QVERIFY(!billing.outOfCredit && !billing.canBuy && !billing.canSaveCard);
        QVERIFY(billing.bundles.isEmpty());
        QVERIFY(billing.message.isEmpty());
        QVERIFY(!billing.card);
        // Off, 20 dollars, below 1 hour: the values that come back wherever a part of auto_topup
        // is unusable.
        QCOMPARE(billing.autoTopUp, (Hub::AutoTopUp{false, 20, 1.0}));
        QVERIFY(!billing.discountPercent);
    }

    // The hub's names of billing modes; a name not known here is kept for the preference and
    // taken as unknown, never as one of the known modes.
    void billingModeByName_data()
    {
        // The name is kept apart from the mode, so a mode not known here can still be told by its
        // name.
        QTest::addColumn<QJsonValue>("sent");
        QTest::addColumn<Hub::BillingMode>("mode");
        QTest::addColumn<QString>("name");
        // Undefined stands for a missing field; the test then leaves the key out.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << Hub::BillingMode::credits << "credits";
        QTest::newRow("credits") << QJsonValue("credits") << Hub::BillingMode::credits << "credits";
        QTest::newRow("own key") << QJsonValue("own_key") << Hub::BillingMode::ownKey << "own_key";
        QTest::newRow("internal") << QJsonValue("internal") << Hub::BillingMode::internal << "internal";
        QTest::newRow("another") << QJsonValue("sponsored") << Hub::BillingMode::unknown << "sponsored";
        // Names are compared exactly, so a different case makes an unknown mode.
        QTest::newRow("case matters") << QJsonValue("Own_Key") << Hub::BillingMode::unknown << "Own_Key";
        // A value that is not a text counts as missing and gives credits, unlike an unknown text,
        // which gives unknown.
        QTest::newRow("not a text") << QJsonValue(1) << Hub::BillingMode::credits << "credits";
    }
    void billingModeByName()
    {
        QFETCH(QJsonValue, sent);
        QFETCH(Hub::BillingMode, mode);
        QFETCH(QString, name);
        QJsonObject answer;
        // The key is added only for a real value, so the first row tests an answer without it.
        if (!sent.isUndefined())
            answer.insert("billing", sent);
        // Reads the object directly, with no request to the hub.
        const Hub::Billing billing = Hub::Billing::read(answer);
        QCOMPARE(billing.mode, mode);
        QCOMPARE(billing.modeName, name);
    }

    // Each value differs from its default, so a field that was not read would show. The balance is
    // negative on purpose: money owed is a proper balance.
    void fieldsAreRead()
    {
        const Hub::Billing billing = billingOf(
            {{"billing", "own_key"},
             {"balance_usd", -3.25},
             {"free_resets_at", 1700000000},
             {"out_of_credit", true},
             {"can_buy", true},
             {"can_save_card", true},
             {"message", "Out of credit."},
             {"discount", QJsonObject{{"percent", 15}}},
             {"auto_topup", QJsonObject{{"enabled", true}, {"usd", 50}, {"below_hours", 2.5}}}});
        QCOMPARE(billing.mode, Hub::BillingMode::ownKey);
        QCOMPARE(billing.modeName, QStringLiteral("own_key"));
        QCOMPARE(billing.balanceUSD, -3.25);
        QCOMPARE(billing.freeResetsAt->toSecsSinceEpoch(), 1700000000);
        QVERIFY(billing.outOfCredit && billing.canBuy && billing.canSaveCard);
        QCOMPARE(billing.message, QStringLiteral("Out of credit."));
        QCOMPARE(billing.discountPercent, 15);
        QCOMPARE(billing.autoTopUp, (Hub::AutoTopUp{true, 50, 2.5}));
    }

    // A wrong type gives the default and is not converted: the text "15" is no percentage, "yes"
    // is not true, 50.5 is not a whole amount and the text "2" is not 2 hours. A balance that is
    // not an object leaves no free minutes to read.
    void wrongTypesTakeDefaults()
    {
        const Hub::Billing billing = billingOf(
            {{"discount", QJsonObject{{"percent", "15"}}},
             {"auto_topup", QJsonObject{{"enabled", "yes"}, {"usd", 50.5}, {"below_hours", "2"}}},
             {"free_resets_at", "tomorrow"},
             {"balance", 5}});
        QVERIFY(!billing.discountPercent);
        QCOMPARE(billing.autoTopUp, (Hub::AutoTopUp{false, 20, 1.0}));
        QVERIFY(!billing.freeResetsAt);
        QCOMPARE(billing.freeLeftHours, 0.0);
    }

    // Free hours come from minutes: 90 / 60 = 1.5. Paid hours are the total less the free ones,
    // 3.5 - 1.5 = 2, unless the hub gives them itself.
    void hoursLeft_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<double>("free");
        QTest::addColumn<double>("paid");
        QTest::newRow("derived") << QJsonObject{{"language_hours_left", 3.5}, {"balance", QJsonObject{{"free_left_min", 90}}}}
                                 << 1.5 << 2.0;
        // The hub's own figure of 10 is used although the total would give 2.
        QTest::newRow("paid given wins") << QJsonObject{{"language_hours_left", 3.5},
                                                        {"paid_hours_left", 10},
                                                        {"balance", QJsonObject{{"free_left_min", 90}}}}
                                         << 1.5 << 10.0;
        // A missing total counts as 0 in the subtraction, hence 0 - 1.5 = -1.5.
        QTest::newRow("no total") << QJsonObject{{"balance", QJsonObject{{"free_left_min", 90}}}} << 1.5 << -1.5;
        QTest::newRow("no free") << QJsonObject{{"language_hours_left", 2}} << 0.0 << 2.0;
    }

    void hoursLeft()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(double, free);
        QFETCH(double, paid);
        const Hub::Billing billing = billingOf(answer);
        QCOMPARE(billing.freeLeftHours, free);
        QCOMPARE(billing.paidHoursLeft, paid);
    }

    // Valid bundles are used if there is at least one. Otherwise bundles are made from the amounts
    // in buy_usd, at the rate given or at 5 dollars an hour.
    void bundles_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QList<Bundle>>("bundles");
        // Each item fails for one reason: no hours, a price that is not whole, hours given as a
        // text, no price.
        const QJsonArray invalid{QJsonObject{{"usd", 10}, {"hours", 0}}, QJsonObject{{"usd", 12.5}, {"hours", 2}},
                                 QJsonObject{{"usd", 10}, {"hours", "2"}}, QJsonObject{{"hours", 2}}};
        // The second bundle has no rate, so it is worked out as 25 / 4 = 6.25. The 99 in buy_usd
        // is ignored, because bundles were offered.
        QTest::newRow("offered") << QJsonObject{{"bundles",
                                                 QJsonArray{QJsonObject{{"usd", 10}, {"hours", 2}, {"usd_per_hour", 4.5}},
                                                            QJsonObject{{"usd", 25}, {"hours", 4}}}},
                                                {"buy_usd", QJsonArray{99}}}
                                 << QList<Bundle>{{10, 2, 4.5}, {25, 4, 6.25}};
        // A bad item does not spoil its neighbours. The rate "x" is treated as missing and worked
        // out as 50 / 11.
        QTest::newRow("invalid items skipped")
            << QJsonObject{{"bundles",
                            QJsonArray{invalid[0], QJsonObject{{"usd", 50}, {"hours", 11}, {"usd_per_hour", "x"}}, invalid[1]}}}
            << QList<Bundle>{{50, 11, 50.0 / 11}};
        // With no bundle left the amounts take over: 10 / 5 = 2 hours and 25 / 5 = 5 hours.
        QTest::newRow("only invalid: amounts instead")
            << QJsonObject{{"bundles", invalid}, {"buy_usd", QJsonArray{10, 25}}} << QList<Bundle>{{10, 2, 5}, {25, 5, 5}};
        // 10 / 4 = 2.5 hours and 25 / 4 = 6.25 hours.
        QTest::newRow("amounts at a rate") << QJsonObject{{"buy_usd", QJsonArray{10, 25}}, {"usd_per_language_hour", 4}}
                                           << QList<Bundle>{{10, 2.5, 4}, {25, 6.25, 4}};
        // There is no division by zero: the hours come out as for a rate of 0.01, 10 / 0.01 =
        // 1000, while the bundle still shows the rate 0.
        QTest::newRow("rate 0") << QJsonObject{{"buy_usd", QJsonArray{10, 25}}, {"usd_per_language_hour", 0}}
                                << QList<Bundle>{{10, 1000, 0}, {25, 2500, 0}};
        QTest::newRow("rate as text") << QJsonObject{{"buy_usd", QJsonArray{10}}, {"usd_per_language_hour", "4"}}
                                      << QList<Bundle>{{10, 2, 5}};
        // Here one bad amount voids the whole list, whereas a bad bundle is simply skipped.
        QTest::newRow("one amount not whole") << QJsonObject{{"buy_usd", QJsonArray{10, 12.5}}} << QList<Bundle>{};
        QTest::newRow("one amount a text") << QJsonObject{{"buy_usd", QJsonArray{10, "25"}}} << QList<Bundle>{};
        // A value that is not a list counts as missing, so the amounts are used.
        QTest::newRow("bundles not a list")
            << QJsonObject{{"bundles", "10"}, {"buy_usd", QJsonArray{10}}} << QList<Bundle>{{10, 2, 5}};
        QTest::newRow("nothing") << QJsonObject() << QList<Bundle>{};
    }

    void bundles()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QList<Bundle>, bundles);
        // The order counts too: bundles have to come out as the hub listed them.
        QCOMPARE(billingOf(answer).bundles, bundles);
    }

    // Figures that mean nothing are taken as absent: the field keeps its default.
    void figuresOutsideTheirMeaning_data()
    {
        // Each row names one field from the map in the test and the value it must hold. QVariant()
        // stands for a field without a value.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // 1 followed by 299 zeros. A double can still hold this, so checking for infinity would
        // not be enough to keep it out.
        const QByteArray digits300 = "1" + QByteArray(299, '0');
        // The lowest int cannot be negated within an int, so code that turned the percentage
        // around would overflow.
        QTest::newRow("discount at its lowest int")
            << QByteArray(R"({"discount": {"percent": -2147483648}})") << "discount" << QVariant();
        // 0 and 100 are both accepted, as the next rows show; 101 is already outside.
        QTest::newRow("discount over 100") << QByteArray(R"({"discount": {"percent": 101}})") << "discount" << QVariant();
        QTest::newRow("discount of 100") << QByteArray(R"({"discount": {"percent": 100}})") << "discount" << QVariant(100);
        QTest::newRow("discount of 0") << QByteArray(R"({"discount": {"percent": 0}})") << "discount" << QVariant(0);
        QTest::newRow("card month at its lowest int")
            << QByteArray(R"({"card": {"exp_month": -2147483648, "exp_year": 2047}})") << "month" << QVariant();
        // Months run from 1 to 12, so 13 and 0 leave the month empty.
        QTest::newRow("card month 13") << QByteArray(R"({"card": {"exp_month": 13}})") << "month" << QVariant();
        QTest::newRow("card month 0") << QByteArray(R"({"card": {"exp_month": 0}})") << "month" << QVariant();
        QTest::newRow("card month 12") << QByteArray(R"({"card": {"exp_month": 12}})") << "month" << QVariant(12);
        QTest::newRow("card year at its lowest int")
            << QByteArray(R"({"card": {"exp_year": -2147483648}})") << "year" << QVariant();
        // Has the type of a year but lies too far off to be one, so it is left out.
        QTest::newRow("card year 20470") << QByteArray(R"({"card": {"exp_year": 20470}})") << "year" << QVariant();
        QTest::newRow("a balance of 300 digits") << "{\"balance_usd\": -" + digits300 + "}"
                                                 << "balance" << QVariant(0.0);
        // A balance may be negative, since money can be owed. The huge one above is refused for
        // its size and not for its sign.
        QTest::newRow("a balance owed") << QByteArray(R"({"balance_usd": -3.5})") << "balance" << QVariant(-3.5);
        QTest::newRow("paid hours of 300 digits") << "{\"paid_hours_left\": " + digits300 + "}"
                                                  << "paid" << QVariant(0.0);
        QTest::newRow("paid hours owed") << QByteArray(R"({"paid_hours_left": -1.5})") << "paid" << QVariant(-1.5);
        // Unlike the balance and the paid hours, free minutes cannot be owed, so a negative figure
        // gives 0.
        QTest::newRow("negative free minutes")
            << QByteArray(R"({"balance": {"free_left_min": -60}})") << "free" << QVariant(0.0);
        QTest::newRow("free minutes of 300 digits") << "{\"balance\": {\"free_left_min\": " + digits300 + "}}"
                                                    << "free" << QVariant(0.0);
        // The value is the number of bundles left: the first is dropped and the second stays.
        QTest::newRow("a bundle of 300-digit hours")
            << "{\"bundles\": [{\"usd\": 10, \"hours\": " + digits300 + "}, {\"usd\": 25, \"hours\": 5}]}"
            << "bundles" << QVariant(1);
        // A price of 0 is refused like a negative one, so nothing remains.
        QTest::newRow("a bundle at a negative price")
            << QByteArray(R"({"bundles": [{"usd": -10, "hours": 2}, {"usd": 0, "hours": 2}]})") << "bundles" << QVariant(0);
        // The valid 10 goes too: one bad amount voids the list, as in bundles_data().
        QTest::newRow("amounts with one negative") << QByteArray(R"({"buy_usd": [10, -25]})") << "bundles" << QVariant(0);
        QTest::newRow("top-up of a negative amount")
            << QByteArray(R"({"auto_topup": {"enabled": true, "usd": -50}})") << "topUpUsd" << QVariant(20);
        // It fits an int and is positive, yet it is no sensible amount, so the top-up falls back
        // to 20.
        QTest::newRow("top-up of the largest int")
            << QByteArray(R"({"auto_topup": {"enabled": true, "usd": 2147483647}})") << "topUpUsd" << QVariant(20);
        // A count of seconds can be a valid number and still be no useful date. Years after 9999
        // are taken as absent.
        QTest::newRow("next free hour in the year 318857")
            << QByteArray(R"({"free_resets_at": 1e13})") << "resets" << QVariant();
        QTest::newRow("next free hour before 1970") << QByteArray(R"({"free_resets_at": -1})") << "resets" << QVariant();
        // The last second of 9999 is still inside the range.
        QTest::newRow("next free hour at the end of 9999")
            << QByteArray(R"({"free_resets_at": 253402300799})") << "resets"
            << QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
        QTest::newRow("top-up below negative hours")
            << QByteArray(R"({"auto_topup": {"below_hours": -2}})") << "topUpBelow" << QVariant(1.0);
    }

    void figuresOutsideTheirMeaning()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const std::optional<Hub::Billing> answer = billingOfText(json);
        // One bad figure must not cost the whole answer, so reading it has to succeed.
        QVERIFY(answer);
        const Hub::Billing &billing = *answer;
        // Turns an empty optional into an invalid QVariant, which is what the table uses for a
        // field without a value.
        const auto optional = [](const auto &held) { return held ? QVariant(*held) : QVariant(); };
        // Gives the rows access to the fields by name. Month and year are read only if there is a
        // card, and the bundles are reduced to their number.
        const QMap<QString, QVariant> fields{
            {"discount", optional(billing.discountPercent)},
            {"month", billing.card ? optional(billing.card->expMonth) : QVariant()},
            {"year", billing.card ? optional(billing.card->expYear) : QVariant()},
            {"balance", billing.balanceUSD},
            {"paid", billing.paidHoursLeft},
            {"free", billing.freeLeftHours},
            {"bundles", int(billing.bundles.size())},
            {"topUpUsd", billing.autoTopUp.usd},
            {"topUpBelow", billing.autoTopUp.belowHours},
            {"resets", optional(billing.freeResetsAt)},
        };
        // A misspelt field would yield an invalid QVariant from value() and so pass each row that
        // expects no value.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), value);
    }

    // In the history negative figures are refused as well as huge ones, and each gives 0. The rows
    // themselves stay, so a meeting or a charge does not vanish from the list because of one bad
    // number.
    void historyFiguresOutsideTheirMeaning()
    {
        const QByteArray digits300 = "1" + QByteArray(299, '0');
        // Put together as text, so that the 300 digits reach the client as written.
        const QByteArray rows = R"({"meetings": [{"language_hours": -3, "free_minutes": -60, "paid_minutes": )" + digits300
            + R"(, "cost_usd": -10}], "charges": [{"kind": "refund", "amount_usd": )" + digits300 + R"(, "hours": -2.5}]})";
        hub.setAnswer(QStringLiteral("GET /api/vl/usage"),
                      {{"status", 200}, {"body", QString::fromLatin1(rows)}, {"content_type", "application/json"}});
        HUB_VALUE(usage, HubClient::usage(token));
        QCOMPARE(usage.meetings.size(), 1);
        const Hub::Meeting &meeting = usage.meetings.first();
        QCOMPARE(meeting.languageHours, 0.0);
        QCOMPARE(meeting.freeMinutes, 0.0);
        QCOMPARE(meeting.paidMinutes, 0.0);
        QCOMPARE(meeting.costUSD, 0.0);
        QCOMPARE(usage.charges.size(), 1);
        QCOMPARE(usage.charges.first().amountUSD, 0.0);
        QCOMPARE(usage.charges.first().hours, 0.0);
    }

    // The label is the brand with its first letter in upper case, followed by four bullets and the
    // last digits; the short one has two bullets. Without a usable brand it says "Card".
    void card_data()
    {
        QTest::addColumn<QJsonValue>("card");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shortLabel");
        // U+2022 is the bullet, built from its code so that the expected text does not depend on
        // the encoding of the source.
        const QString four = QString(4, QChar(0x2022));
        const QString two = QString(2, QChar(0x2022));
        // An empty object still means that there is a card, whose details are not known.
        QTest::newRow("empty object") << QJsonValue(QJsonObject()) << true << "Card"
                                      << "Card";
        QTest::newRow("visa") << QJsonValue(QJsonObject{{"brand", "visa"}, {"last4", "4242"}}) << true
                              << "Visa " + four + "4242"
                              << "Visa " + two + "4242";
        QTest::newRow("amex") << QJsonValue(QJsonObject{{"brand", "amex"}, {"last4", "0005"}}) << true
                              << "Amex " + four + "0005"
                              << "Amex " + two + "0005";
        // Only the first letter is raised and the others are left alone, so VISA does not become
        // Visa.
        QTest::newRow("upper case stays") << QJsonValue(QJsonObject{{"brand", "VISA"}, {"last4", "1"}}) << true
                                          << "VISA " + four + "1"
                                          << "VISA " + two + "1";
        // With no digits to show, the bullets are left out too.
        QTest::newRow("no last four") << QJsonValue(QJsonObject{{"brand", "mastercard"}}) << true << "Mastercard"
                                      << "Mastercard";
        // The number 4242 is not a text, so it counts as missing and is not converted.
        QTest::newRow("wrong types") << QJsonValue(QJsonObject{{"brand", 5}, {"last4", 4242}}) << true << "Card"
                                     << "Card";
        // Anything but an object means that there is no card.
        QTest::newRow("not an object") << QJsonValue("visa") << false << ""
                                       << "";
    }

    void card()
    {
        QFETCH(QJsonValue, card);
        QFETCH(bool, present);
        QFETCH(QString, label);
        QFETCH(QString, shortLabel);
        const Hub::Billing billing = billingOf({{"card", card}});
        QCOMPARE(billing.card.has_value(), present);
        // Nothing more to check, and the label must not be asked of an empty optional.
        if (!present)
            return;
        QCOMPARE(billing.card->label(), label);
        QCOMPARE(billing.card->shortLabel(), shortLabel);
    }

    // A text or a fraction leaves its own field empty. The card is still there, which is why both
    // cases can look into it.
    void cardExpiry()
    {
        const auto full = billingOf({{"card", QJsonObject{{"exp_month", 4}, {"exp_year", 2031}}}}).card;
        QCOMPARE(full->expMonth, 4);
        QCOMPARE(full->expYear, 2031);
        const auto text = billingOf({{"card", QJsonObject{{"exp_month", "4"}, {"exp_year", 2031.5}}}}).card;
        QVERIFY(!text->expMonth && !text->expYear);
    }

    // Rows are kept however little they hold: three meetings and four charges go in and come out,
    // including the empty objects.
    void usageRows()
    {
        hub.setAnswer(QStringLiteral("GET /api/vl/usage"),
                      ok(QJsonObject{{"meetings",
                                      QJsonArray{QJsonObject(),
                                                 QJsonObject{{"started_at", 1700000000},
                                                             {"ended_at", 1700005400},
                                                             {"languages", QJsonArray{"es", "fr"}},
                                                             {"language_hours", 3},
                                                             {"free_minutes", 60},
                                                             {"paid_minutes", 120.5},
                                                             {"cost_usd", 10},
                                                             {"billing", "internal"}},
                                                 QJsonObject{{"billing", "own_key"}, {"languages", QJsonArray{"es", 3}}}}},
                                     {"charges",
                                      QJsonArray{QJsonObject{{"kind", "top_up"}, {"at", 100}, {"amount_usd", 25}, {"hours", 5}},
                                                 QJsonObject{{"kind", "top_up"}, {"at", 100.5}, {"hours", QJsonValue::Null}},
                                                 QJsonObject{{"kind", "checkout"}, {"at", 1700000000.25}, {"hours", "5"}},
                                                 QJsonObject()}}}));
        HUB_VALUE(usage, HubClient::usage(token));
        QCOMPARE(usage.meetings.size(), 3);
        // A missing start reads as the beginning of 1970, while a missing end stays absent.
        QCOMPARE(usage.meetings[0].startedAt.toMSecsSinceEpoch(), 0);
        QVERIFY(!usage.meetings[0].endedAt);
        // In the history a missing mode is unknown. In the billing answer it means credits.
        QCOMPARE(usage.meetings[0].billing, Hub::BillingMode::unknown);
        const Hub::Meeting &internal = usage.meetings[1];
        QCOMPARE(internal.startedAt.toSecsSinceEpoch(), 1700000000);
        QCOMPARE(internal.endedAt->toSecsSinceEpoch(), 1700005400);
        QCOMPARE(internal.languages, (QStringList{"es", "fr"}));
        QCOMPARE(internal.languageHours, 3.0);
        QCOMPARE(internal.paidMinutes, 120.5);
        QCOMPARE(internal.costUSD, 10.0);
        QCOMPARE(internal.billing, Hub::BillingMode::internal);
        QCOMPARE(usage.meetings[2].billing, Hub::BillingMode::ownKey);
        // One element that is not a text empties the whole list of languages, "es" included.
        QVERIFY(usage.meetings[2].languages.isEmpty());

        QCOMPARE(usage.charges.size(), 4);
        QCOMPARE(usage.charges[0].hours, 5.0);
        QCOMPARE(usage.charges[0].amountUSD, 25.0);
        // The id is the kind followed by the time, written with at least one decimal: 100 becomes
        // "100.0". That tells this top-up from the one at 100.5.
        QCOMPARE(usage.charges[0].id(), QStringLiteral("top_up100.0"));
        QCOMPARE(usage.charges[1].hours, 0.0);
        QCOMPARE(usage.charges[1].id(), QStringLiteral("top_up100.5"));
        // Hours given as the text "5" count as 0, like the null in the row before.
        QCOMPARE(usage.charges[2].hours, 0.0);
        QCOMPARE(usage.charges[2].id(), QStringLiteral("checkout1700000000.25"));
        QVERIFY(!usage.charges[3].hours);
        // Neither a kind nor a time: an empty name and 0.0.
        QCOMPARE(usage.charges[3].id(), QStringLiteral("0.0"));
    }

    // save_card is sent only when the card is to be saved. The first body is compared byte for
    // byte, which shows that the key is absent and not false.
    void checkoutBody()
    {
        HUB_VALUE(page, HubClient::checkout(25, false, token));
        QVERIFY(page.isValid());
        HUB_VALUE(savingPage, HubClient::checkout(10, true, token));
        QVERIFY(savingPage.isValid());
        const auto sent = hub.requests(QStringLiteral("POST /api/vl/checkout"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].body, QByteArray(R"({"usd":25})"));
        QCOMPARE(sent[1].json.toObject(), (QJsonObject{{"usd", 10}, {"save_card", true}}));
        QCOMPARE(sent[1].header("Authorization"), "Bearer " + token);
    }

    // The steps depend on their order. Without a card a top-up leads to the payment page; paying
    // there saves a card; that card allows the one-click top-up and the automatic one; removing it
    // ends both.
    void purchasesChangeTheBilling()
    {
        HUB_VALUE(before, HubClient::billing(token));
        QVERIFY(!before.card);
        QVERIFY(before.canBuy);
        QCOMPARE(before.bundles.size(), 3);

        // One click without a saved card: the payment page is needed.
        HUB_VALUE(noCard, HubClient::topUp(10, QUuid::createUuid().toString(QUuid::WithoutBraces), token));
        // This is an ordinary result and not an error, so the caller learns that it has to open
        // the payment page.
        QCOMPARE(noCard, Hub::TopUpResult::checkout(QStringLiteral("There is no saved card. Pay on the payment page.")));

        HUB_VALUE(page, HubClient::checkout(10, true, token));
        QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
        // The purchase is completed by opening the page. Until then the hub has only handed out an
        // address.
        HUB_VALUE(opened, openInBrowser(page));
        QCOMPARE(opened, 200);
        HUB_VALUE(paid, HubClient::billing(token));
        // 10 dollars buy 2 hours, compared with the reading taken before the purchase.
        QCOMPARE(paid.paidHoursLeft, before.paidHoursLeft + 2);
        QCOMPARE(paid.card->label(), QStringLiteral("Visa ") + QString(4, QChar(0x2022)) + QStringLiteral("4242"));

        // Kept in a variable, since the same id has to be found in the request that was sent.
        const QString request = QUuid::createUuid().toString(QUuid::WithoutBraces);
        HUB_VALUE(topUp, HubClient::topUp(25, request, token));
        QCOMPARE(topUp, Hub::TopUpResult::paid(QStringLiteral("Payment made: 5 hours were added.")));
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/topup")).last().json.toObject(),
                 (QJsonObject{{"usd", 25}, {"request_id", request}}));
        HUB_VALUE(toppedUp, HubClient::billing(token));
        // 25 dollars add 5 hours to those of the first purchase.
        QCOMPARE(toppedUp.paidHoursLeft, paid.paidHoursLeft + 5);
        HUB_VALUE(usage, HubClient::usage(token));
        // The newest charge comes first: the top-up, then the checkout. The latter is not a kind
        // known here, so only its name tells what it was.
        QCOMPARE(usage.charges[0].kind, Hub::ChargeKind::topUp);
        QCOMPARE(usage.charges[1].kind, Hub::ChargeKind::unknown);
        QCOMPARE(usage.charges[1].kindName, QStringLiteral("checkout"));

        HUB_VALUE(autoTopUpSet, HubClient::setAutoTopUp(true, 50, token));
        Q_UNUSED(autoTopUpSet);
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/auto-topup")).last().body,
                 QByteArray(R"({"enabled":true,"usd":50})"));
        HUB_VALUE(removed, HubClient::removeCard(token));
        Q_UNUSED(removed);
        HUB_VALUE(after, HubClient::billing(token));
        QVERIFY(!after.card);
        // Removing the card also turns off the automatic top-up, which has nothing left to charge.
        QVERIFY(!after.autoTopUp.enabled);
        // For the same reason it cannot be turned on again until a card is saved.
        QCOMPARE(thrownBy(HubClient::setAutoTopUp(true, 50, token)).text, QStringLiteral("Save a card first."));

        // A second way to save a card, through a setup page of its own. It too takes effect once
        // the page has been opened.
        HUB_VALUE(cardPage, HubClient::cardSetup(token));
        HUB_VALUE(cardOpened, openInBrowser(cardPage));
        QCOMPARE(cardOpened, 200);
        HUB_VALUE(withCard, HubClient::billing(token));
        QVERIFY(withCard.card);
    }

    // A confirmation needs both the status "requires_action" and an address. The other answers
    // count as paid, with the hub's message or detail as the text, or a fixed sentence if there is
    // neither.
    void topUpResults_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<Hub::TopUpResult>("result");
        QTest::newRow("confirm") << QJsonObject{{"status", "requires_action"}, {"url", "https://pay.example.com/confirm/1"}}
                                 << Hub::TopUpResult::confirm(QUrl("https://pay.example.com/confirm/1"));
        QTest::newRow("confirm on this computer's hub")
            << QJsonObject{{"status", "requires_action"}, {"url", "http://127.0.0.1:9/confirm"}}
            << Hub::TopUpResult::confirm(QUrl("http://127.0.0.1:9/confirm"));
        // An empty answer with status 200 already means that the payment was made.
        QTest::newRow("paid without text") << QJsonObject()
                                           << Hub::TopUpResult::paid("Payment made. The hours show in a few seconds.");
        QTest::newRow("paid with message") << QJsonObject{{"status", "succeeded"}, {"message", "Paid."}}
                                           << Hub::TopUpResult::paid("Paid.");
        QTest::newRow("paid with detail") << QJsonObject{{"detail", "Paid in full."}}
                                          << Hub::TopUpResult::paid("Paid in full.");
        // The address is ignored, because the status does not ask for a confirmation.
        QTest::newRow("address without confirmation")
            << QJsonObject{{"status", "succeeded"}, {"url", "https://pay.example.com/x"}}
            << Hub::TopUpResult::paid("Payment made. The hours show in a few seconds.");
    }

    void topUpResults()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(Hub::TopUpResult, result);
        hub.setAnswer(QStringLiteral("POST /api/vl/topup"), ok(answer));
        HUB_VALUE(topUp, HubClient::topUp(10, QStringLiteral("r"), token));
        QCOMPARE(topUp, result);
    }

    // Whether a failed top-up may have charged the card: only when no outcome came back.
    void topUpOutcomeKnownOrNot_data()
    {
        // The difference matters to someone about to try again: after an unknown outcome a second
        // payment could charge the card twice.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("no answer") << QJsonObject{{"drop", true}} << true;
        // The status 200 has arrived but the body is incomplete, so the result cannot be relied
        // on.
        QTest::newRow("answer cut off")
            << QJsonObject{{"status", 200}, {"json", QJsonObject{{"status", "succeeded"}}}, {"truncate", true}} << true;
        QTest::newRow("500") << QJsonObject{{"status", 500}} << true;
        // A readable text does not help: the error may come from a server in between, after the
        // request was passed on.
        QTest::newRow("502 with a text") << QJsonObject{{"status", 502}, {"json", QJsonObject{{"detail", "Bad gateway"}}}}
                                         << true;
        // Although it is a 5xx like the two above, this one says that payments are not set up, so
        // nothing was charged.
        QTest::newRow("503: payments not set up") << QJsonObject{{"status", 503}} << false;
        // With a 4xx status the hub turned the request down, so the outcome is known.
        QTest::newRow("402: declined") << QJsonObject{{"status", 402}} << false;
        QTest::newRow("429") << QJsonObject{{"status", 429}} << false;
        QTest::newRow("400") << QJsonObject{{"status", 400}, {"json", QJsonObject{{"detail", "Bad amount."}}}} << false;
    }
    void topUpOutcomeKnownOrNot()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, unknown);
        hub.setAnswer(QStringLiteral("POST /api/vl/topup"), answer);
        const TaskOutcome<Hub::TopUpResult> outcome = runTask(HubClient::topUp(10, QStringLiteral("r"), token));
        // Each row has to end in an error. A success or a task that is still running fails here,
        // before the error is looked at.
        QVERIFY(outcome.finished && outcome.error);
        try {
            // The type of the error can only be found by throwing it again. A Failure carries the
            // answer wanted here; another hub error fails the test with its text.
            std::rethrow_exception(outcome.error);
        } catch (const HubClient::Failure &failure) {
            QCOMPARE(failure.outcomeUnknown(), unknown);
            return;
        } catch (const HubClient::Error &other) {
            QFAIL(qPrintable(QStringLiteral("not a Failure: ") + other.text()));
        }
    }

    // The link is a convenience, so a failure to get one is not reported: the caller receives the
    // plain account page instead.
    void accountLink_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("link"); // empty: the hub's own account page
        QTest::newRow("signed-in link") << ok(QJsonObject{{"url", "https://hub.example.org/account?s=1"}})
                                        << "https://hub.example.org/account?s=1";
        // An address the browser may not open is treated like a missing one.
        QTest::newRow("ftp") << ok(QJsonObject{{"url", "ftp://hub.example.org/account"}}) << "";
        QTest::newRow("no url") << ok(QJsonObject()) << "";
        // The address in a failed answer is not used, even though it would be acceptable by
        // itself.
        QTest::newRow("500") << QJsonObject{{"status", 500}, {"json", QJsonObject{{"url", "https://hub.example.org/x"}}}} << "";
        QTest::newRow("bare 404") << QJsonObject{{"status", 404}} << "";
        // Even a refusal of the token does not throw here; the page can still be opened without
        // the signed-in link.
        QTest::newRow("403") << QJsonObject{{"status", 403}} << "";
        QTest::newRow("dropped") << QJsonObject{{"drop", true}} << "";
    }

    void accountLink()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, link);
        hub.setAnswer(QStringLiteral("POST /api/vl/web/link"), answer);
        HUB_VALUE(page, HubClient::accountLink(token));
        // An empty entry in the table stands for the hub's own address with /account added.
        QCOMPARE(page.toString(), link.isEmpty() ? hub.url().toString() + QStringLiteral("/account") : link);
        const auto sent = hub.requests(QStringLiteral("POST /api/vl/web/link"));
        // At least one request, not exactly one, so a repeated attempt would not fail the test.
        QVERIFY(!sent.isEmpty());
        // The request has nothing to say but still sends an empty JSON object and not an empty
        // body.
        QCOMPARE(sent[0].body, QByteArray("{}"));
    }

    // Points the client at a port on this computer where no hub is expected to answer. The page is
    // then built from the stored address, whose slash at the end must not be doubled.
    void accountLinkWithoutNetwork()
    {
        QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"))
            .setValue(QStringLiteral("HubURL"), QStringLiteral("http://127.0.0.1:1/"));
        HUB_VALUE(page, HubClient::accountLink(token));
        QCOMPARE(page.toString(), QStringLiteral("http://127.0.0.1:1/account"));
    }
};

// Stands after the class, as does the moc output, which needs the full declaration.
VORLUNE_TEST_MAIN(HubBillingTest)
#include "tst_hubbilling.moc"
