#include "BrowserCapture.h"
#include "CardTesting.h"
#include "KeychainTesting.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/InputLimits.h"
#include "core/HubAccount.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/settings/billing/BillingSettings.h"
#include "ui/settings/billing/BundleButton.h"
#include "ui/settings/billing/ChargeRow.h"
#include "ui/settings/billing/MeetingRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QUuid>

using namespace CardTesting;
using namespace ModelTesting;

namespace {
const QString billingRoute = QStringLiteral("GET /api/vl/billing");
const QString usageRoute = QStringLiteral("GET /api/vl/usage");
const QString checkoutRoute = QStringLiteral("POST /api/vl/checkout");
const QString topUpRoute = QStringLiteral("POST /api/vl/topup");
const QString autoRoute = QStringLiteral("POST /api/vl/auto-topup");

// The seeded card the stand-in saves on its card page.
const QJsonObject visa{{"brand", "visa"}, {"last4", "4242"}, {"exp_month", 4}, {"exp_year", 2031}};

// The payment watch's polls after its start, in seconds, before the time scale.
const QList<double> pollOffsets{2, 5, 10, 15, 25, 40, 60, 90, 120};
constexpr double factor = 0.1;

// The texts of a kind of child, in their order in the pane.
template <typename Row>
QStringList rowTexts(const QWidget *pane, const char *label)
{
    QStringList texts;
    for (const Row *row : pane->findChildren<Row *>()) {
        const QLabel *part = row->template findChild<QLabel *>(QString::fromLatin1(label));
        texts.append(part && !part->isHidden() ? part->text() : QString());
    }
    return texts;
}

// The rows of a kind, in their order in the pane, followed as they may go.
template <typename Row>
QList<QPointer<Row>> tracked(const QWidget *pane)
{
    QList<QPointer<Row>> rows;
    for (Row *row : pane->findChildren<Row *>())
        rows.append(row);
    return rows;
}

bool shown(const QWidget *pane, const char *name)
{
    const QWidget *child = pane->findChild<QWidget *>(QString::fromLatin1(name));
    return child && child->isVisibleTo(pane);
}

QString role(const QWidget *pane, const char *name)
{
    return pane->findChild<QWidget *>(QString::fromLatin1(name))->property("colorRole").toString();
}

// What a browser does with a page the stand-in handed out: visiting it completes the payment or card.
int visit(const QUrl &page)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(page)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
}

// The billing tab against the stand-in hub: layouts, buying by each road with the opened pages
// captured, the payment watch on the scaled clock, the card, automatic top-up, the account page
// and the history.
class TestBillingSettings : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<BrowserCapture> browser;
    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<BillingSettings> pane;

    void connectMac()
    {
        if (!KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()))
            QSKIP("the Secret Service is not available: run the tests inside dbus-run-session with an unlocked keyring");
        setUpProfile();
    }

    // Shows the pane and waits for its first load: one billing and one usage request, and the
    // history shown (the stand-in's seeded meetings unless a test emptied them).
    void openPane(bool history = true)
    {
        rig = std::make_unique<ModelRig>();
        pane = std::make_unique<BillingSettings>(&rig->model());
        pane->resize(600, 520);
        pane->show();
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(usageRoute).size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rig->model().billing().has_value(), 20000);
        if (history)
            QTRY_VERIFY_WITH_TIMEOUT(!pane->findChildren<MeetingRow *>().isEmpty(), 20000);
    }

    QString text(const char *name) const { return labelText(pane.get(), QString::fromLatin1(name)); }

    BundleButton *bundle(int usd) const { return pane->findChild<BundleButton *>(QStringLiteral("bundle%1").arg(usd)); }

    QPushButton *button(const char *name) const { return pane->findChild<QPushButton *>(QString::fromLatin1(name)); }

    // Presses a button of the confirmation dialog the pane shows.
    void confirm(const char *dialogName, const char *choice)
    {
        QMessageBox *dialog = nullptr;
        QTRY_VERIFY((dialog = pane->findChild<QMessageBox *>(QString::fromLatin1(dialogName))) != nullptr);
        dialog->findChild<QPushButton *>(QString::fromLatin1(choice))->click();
        QTRY_VERIFY(!pane->findChild<QMessageBox *>(QString::fromLatin1(dialogName)));
    }

    // A card saved at the hub, and the pane showing it.
    void saveCard()
    {
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"card", visa}}}}));
        runTask(rig->model().refreshBilling());
        QTRY_VERIFY(rig->model().hubAccount()->oneClick());
    }

    // The hub's billing answer as it stands, to build answers that differ from it in one field.
    QJsonObject billingAnswer() { return hub.answerToSeeded(QStringLiteral("/api/vl/billing")); }

    // The requests to a route made after a moment (seconds since 1970).
    QList<StandinRequest> requestsAfter(const QString &route, double after) const
    {
        QList<StandinRequest> found;
        for (const StandinRequest &request : hub.requests(route)) {
            if (request.time >= after)
                found.append(request);
        }
        return found;
    }

    static double now() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

    // Long enough for the watch to have polled again had it still been running.
    static void quietSpell() { QTest::qWait(int(30 * 1000 * factor * 1.5)); }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, factor); }

    void init()
    {
        QVERIFY(hub.resetState());
        PaneWorld::fresh(hub);
        browser = std::make_unique<BrowserCapture>();
    }

    void cleanup()
    {
        pane.reset();
        rig.reset();
        browser.reset();
    }

    // --- layouts -------------------------------------------------------------------------------

    void notSetUpShowsOnlyTheConnectText()
    {
        rig = std::make_unique<ModelRig>();
        pane = std::make_unique<BillingSettings>(&rig->model());
        pane->show();
        QTRY_VERIFY(shown(pane.get(), "connect"));
        QCOMPARE(text("connect"), QStringLiteral("Connect this Mac to a congregation first."));
        for (const char *section : {"includedSection", "creditSection", "buySection", "cardSection", "autoSection",
                                    "manageSection", "meetingsSection", "paymentsSection"})
            QVERIFY2(!shown(pane.get(), section), section);
        QTest::qWait(200);
        QVERIFY(hub.requests(billingRoute).isEmpty() && hub.requests(usageRoute).isEmpty());
    }

    void creditLayout()
    {
        connectMac();
        QVERIFY(
            hub.patchState({{"billing", QJsonObject{{"paid_hours", -0.5}, {"balance_usd", -2.5}, {"discount_percent", 10}}}}));
        openPane();
        for (const char *section : {"creditSection", "buySection", "cardSection", "autoSection", "manageSection",
                                    "meetingsSection", "paymentsSection"})
            QVERIFY2(shown(pane.get(), section), section);
        QVERIFY(!shown(pane.get(), "connect") && !shown(pane.get(), "includedSection"));
        QCOMPARE(text("freeHours"), QStringLiteral("1"));
        // A debt shows as no paid hours and the red balance.
        QCOMPARE(text("paidHours"), QStringLiteral("0"));
        QCOMPARE(text("balance"), QStringLiteral("-$2.50"));
        QCOMPARE(role(pane.get(), "balance"), QStringLiteral("red"));
        QVERIFY(text("freeLine").contains(QStringLiteral(" Next free hour: ")));
        QVERIFY(!shown(pane.get(), "outOfCredit"));
        QCOMPARE(pane->findChild<SymbolLabel *>("discount")->text(),
                 QStringLiteral("10% off your next bundle (from your code)"));
        QCOMPARE(rowTexts<BundleButton>(pane.get(), "price"), (QStringList{"$9", "$22.50", "$45"}));
        QCOMPARE(rowTexts<BundleButton>(pane.get(), "hours"), (QStringList{"2 hours", "5 hours", "11 hours"}));
        QCOMPARE(rowTexts<BundleButton>(pane.get(), "perHour"), (QStringList{"$5.00/h", "$5.00/h", "$4.55/h"}));
        // No card yet: the payment page, with the choice to keep the card.
        QVERIFY(shown(pane.get(), "saveCard"));
        QVERIFY(pane->findChild<QCheckBox *>("saveCard")->isChecked());
        QCOMPARE(text("noCard"), QStringLiteral("No card saved"));
        QVERIFY(!pane->findChild<QCheckBox *>("autoTopUp")->isEnabled());
        QVERIFY(!pane->findChild<QComboBox *>("autoBundle")->isEnabled());
        QVERIFY(!shown(pane.get(), "problem") && !shown(pane.get(), "note") && !shown(pane.get(), "buyingRow"));
        saveGrab(pane.get(), QStringLiteral("billing-credit"));
    }

    void outOfCredit()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"paid_hours", 0}, {"free_left_min", 0}}}}));
        openPane();
        QCOMPARE(text("outOfCredit"), QStringLiteral("Out of credit. Buy hours to translate the next meeting."));
        QVERIFY(!shown(pane.get(), "balance"));
    }

    void includedLayout()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing_mode", "internal"}}));
        openPane();
        QTRY_VERIFY(shown(pane.get(), "includedSection"));
        QCOMPARE(text("included"), QStringLiteral("Included: no charge"));
        QVERIFY(shown(pane.get(), "meetingsSection") && shown(pane.get(), "paymentsSection"));
        for (const char *section : {"creditSection", "buySection", "cardSection", "autoSection", "manageSection", "connect"})
            QVERIFY2(!shown(pane.get(), section), section);
    }

    void buyingUnavailable()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"payments", false}, {"discount_percent", 10}}}}));
        openPane();
        QCOMPARE(text("unavailable"), QStringLiteral("Buying credit isn't available yet. Write to support@vorlune.church."));
        QVERIFY(!shown(pane.get(), "bundles") && !shown(pane.get(), "discount") && !shown(pane.get(), "saveCard"));
        QVERIFY(!pane->findChild<FormSection *>("buySection")->footer()->isHidden());
    }

    void cardNotOfferedHidesCardAndAutoTopUp()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"can_save_card", false}, {"card", visa}}}}));
        openPane();
        QVERIFY(!rig->model().hubAccount()->oneClick());
        QVERIFY(!shown(pane.get(), "cardSection") && !shown(pane.get(), "autoSection") && !shown(pane.get(), "saveCard"));
        // The card is not charged directly: the payment page, without keeping the card.
        bundle(10)->click();
        QTRY_COMPARE(hub.requests(checkoutRoute).size(), 1);
        QCOMPARE(hub.requests(checkoutRoute).first().json.toObject(), (QJsonObject{{"usd", 10}}));
    }

    // No billing answer: a line in grey instead of the credit, only the account page and the history
    // besides; once billing arrives, the line goes. The line says the hub cannot be reached only
    // when no answer came: a hub that answered is told by what it answered.
    void billingAbsentAfterAFailedLoad_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        const QString unreadable = QStringLiteral("The server sent an answer Vorlune can't read. Try again later.");
        QTest::newRow("no answer") << QJsonObject{{"drop", true}} << QByteArray()
                                   << QStringLiteral("Can't reach 127.0.0.1 right now.");
        QTest::newRow("server error") << QJsonObject{{"status", 500}} << QByteArray() << QStringLiteral("Server error 500.");
        QTest::newRow("not JSON") << QJsonObject{{"status", 200}, {"body_file", "billing.json"}, {"content_type", "text/html"}}
                                  << QByteArray("<html>ok</html>") << unreadable;
        QTest::newRow("too large") << QJsonObject{{"status", 200}, {"body_file", "billing.json"}}
                                   << QByteArray(InputLimits::hubAnswerBytes + 1, ' ') << unreadable;
    }
    void billingAbsentAfterAFailedLoad()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        connectMac();
        QVERIFY(hub.prepareBody(QStringLiteral("billing.json"), body));
        hub.setAnswer(billingRoute, answer);
        rig = std::make_unique<ModelRig>();
        pane = std::make_unique<BillingSettings>(&rig->model());
        pane->show();
        QTRY_COMPARE_WITH_TIMEOUT(text("creditStatus"), line, 20000);
        QCOMPARE(role(pane.get(), "creditStatus"), QStringLiteral("secondary"));
        QVERIFY(!shown(pane.get(), "buySection") && !shown(pane.get(), "cardSection") && !shown(pane.get(), "autoSection"));
        QVERIFY(shown(pane.get(), "manageSection") && shown(pane.get(), "meetingsSection"));

        hub.clearAnswers();
        runTask(rig->model().refreshBilling());
        QTRY_VERIFY(shown(pane.get(), "buySection"));
        QVERIFY(!shown(pane.get(), "problem"));
        QVERIFY(!shown(pane.get(), "creditStatus"));
    }

    // Answers that cannot be taken end the load in their failures, never in "Loading…" for good: a
    // billing answer that trickles in fails at the request's deadline, a history that is not JSON
    // says so.
    void loadOfAnswersThatCannotBeTaken()
    {
        connectMac();
        hub.setAnswer(billingRoute,
                      {{"status", 200},
                       {"body", QString(200, u' ') + QStringLiteral("{}")},
                       {"trickle", QJsonObject{{"bytes", 1}, {"every", 0.25}}}});
        hub.setAnswer(usageRoute, {{"status", 200}, {"body", "<html>ok</html>"}});
        rig = std::make_unique<ModelRig>();
        pane = std::make_unique<BillingSettings>(&rig->model());
        pane->show();
        QTRY_COMPARE(text("creditStatus"), QStringLiteral("Loading…"));
        QTRY_COMPARE_WITH_TIMEOUT(text("creditStatus"), QStringLiteral("Can't reach 127.0.0.1 right now."), 30000);
        QTRY_COMPARE(text("meetingsNote"), QStringLiteral("The server sent an answer Vorlune can't read. Try again later."));
        QVERIFY(pane->findChildren<MeetingRow *>().isEmpty());
        QVERIFY(!rig->model().billing());
    }

    // --- history -------------------------------------------------------------------------------

    void history()
    {
        connectMac();
        openPane();
        QTRY_COMPARE(pane->findChildren<MeetingRow *>().size(), 7);
        QVERIFY(!shown(pane.get(), "meetingsNote"));
        QCOMPARE(rowTexts<MeetingRow>(pane.get(), "languages"),
                 (QStringList{"Spanish, French", "Spanish", "Russian", "Spanish, Portuguese", "French", "XX", ""}));
        QCOMPARE(rowTexts<MeetingRow>(pane.get(), "cost"),
                 (QStringList{"$10.00 (part free)", "free", "own key", "included", "no speech", "$5.00", "no speech"}));
        QCOMPARE(
            rowTexts<MeetingRow>(pane.get(), "hours"),
            (QStringList{"3.00 hours", "1.00 hours", "1.00 hours", "2.00 hours", "0.00 hours", "1.00 hours", "0.00 hours"}));
        QCOMPARE(rowTexts<ChargeRow>(pane.get(), "kind"),
                 (QStringList{"checkout", "Credit bought", "Credit added", "Free hours (code)", "Refund", "gift_card"}));
        QCOMPARE(rowTexts<ChargeRow>(pane.get(), "hours"), (QStringList{"5 hours", "2 hours", "4 hours", "3 hours", "", ""}));
        QCOMPARE(rowTexts<ChargeRow>(pane.get(), "amount"),
                 (QStringList{"+$25.00", "+$10.00", "+$20.00", "$0.00", "-$12.50", "+$15.00"}));
    }

    void historyProblems_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("note");
        QTest::newRow("older hub") << QJsonObject{{"status", 404}} << "The history is available after the next update.";
        QTest::newRow("server error") << QJsonObject{{"status", 500}, {"json", QJsonObject{{"detail", "Usage is resting."}}}}
                                      << "Usage is resting.";
    }
    // A failed history shows its note above the meetings already shown, which stay.
    void historyProblems()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, note);
        connectMac();
        openPane();
        QTRY_COMPARE(pane->findChildren<MeetingRow *>().size(), 7);
        hub.setAnswer(usageRoute, answer);
        runTask(pane->load());
        QTRY_COMPARE(text("meetingsNote"), note);
        QCOMPARE(pane->findChildren<MeetingRow *>().size(), 7);
        QVERIFY(shown(pane.get(), "paymentsSection"));
    }

    // "No meetings yet." only once the hub has said so: not while the history is on its way.
    void emptyHistory()
    {
        connectMac();
        QVERIFY(hub.patchState({{"meetings", QJsonArray()}, {"charges", QJsonArray()}}));
        hub.setAnswer(usageRoute, {{"hold", "usage"}});
        openPane(false);
        QVERIFY(!shown(pane.get(), "meetingsNote"));
        QVERIFY(hub.release("usage"));
        QTRY_COMPARE(text("meetingsNote"), QStringLiteral("No meetings yet."));
        QVERIFY(pane->findChildren<MeetingRow *>().isEmpty());
        QVERIFY(!shown(pane.get(), "paymentsSection"));
    }

    // Bundle buttons and history rows are kept by what they show: a reload that lists the same
    // bundle, meeting or payment keeps its widget; one no longer listed goes.
    void rowsKeptByWhatTheyShow()
    {
        connectMac();
        openPane();
        QTRY_COMPARE(pane->findChildren<MeetingRow *>().size(), 7);
        QTRY_COMPARE(pane->findChildren<ChargeRow *>().size(), 6);
        const QList<QPointer<MeetingRow>> meetings = tracked<MeetingRow>(pane.get());
        const QList<QPointer<ChargeRow>> charges = tracked<ChargeRow>(pane.get());
        const QPointer<BundleButton> ten = bundle(10), twentyFive = bundle(25), fifty = bundle(50);
        QVERIFY(ten && twentyFive && fifty);

        // The newest meeting, the first payment and the middle bundle are gone at the hub.
        QJsonObject usage = hub.answerToSeeded(QStringLiteral("/api/vl/usage"));
        QJsonArray keptMeetings = usage.value("meetings").toArray();
        keptMeetings.removeFirst();
        QJsonArray keptCharges = usage.value("charges").toArray();
        keptCharges.removeFirst();
        QVERIFY(hub.patchState({{"meetings", keptMeetings},
                                {"charges", keptCharges},
                                {"billing",
                                 QJsonObject{{"bundles",
                                              QJsonArray{QJsonObject{{"usd", 10}, {"hours", 2.0}},
                                                         QJsonObject{{"usd", 50}, {"hours", 11.0}}}}}}}));
        runTask(pane->load());
        QTRY_VERIFY(!twentyFive);
        QTRY_VERIFY(!meetings.first() && !charges.first());
        QCOMPARE(bundle(10), ten.data());
        QCOMPARE(bundle(50), fifty.data());
        QCOMPARE(pane->findChildren<BundleButton *>().size(), 2);
        QCOMPARE(tracked<MeetingRow>(pane.get()), meetings.mid(1));
        QCOMPARE(tracked<ChargeRow>(pane.get()), charges.mid(1));
        QCOMPARE(rowTexts<MeetingRow>(pane.get(), "languages"),
                 (QStringList{"Spanish", "Russian", "Spanish, Portuguese", "French", "XX", ""}));
    }

    void historyDisconnectedSignsOut()
    {
        connectMac();
        openPane();
        hub.setAnswer(usageRoute, {{"status", 403}});
        runTask(pane->load());
        QTRY_VERIFY(!rig->model().profile().setupDone);
        QTRY_VERIFY(shown(pane.get(), "connect"));
        QCOMPARE(rig->model().hubAccount()->link(), HubAccount::Link::signedOut);
        QVERIFY(!KeychainTesting::get(Keychain::Item::deviceToken));
    }

    // --- the payment watch ---------------------------------------------------------------------

    // Switching to another tab ends the account's watch; coming back reloads but does not watch.
    void hidingThePaneEndsTheWatch()
    {
        connectMac();
        openPane();
        const double start = now();
        rig->model().hubAccount()->watchPayments();
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(billingRoute, start).size(), 1, 20000);
        pane->hide();
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, start).size(), 1);

        const double back = now();
        pane->show();
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(usageRoute, back).size(), 1, 20000);
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, back).size(), 1);
    }

    // The pane goes (its tab is replaced) while the watch runs: the watch goes with it.
    void closingThePaneEndsTheWatch()
    {
        connectMac();
        openPane();
        const double start = now();
        rig->model().hubAccount()->watchPayments();
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(billingRoute, start).size(), 1, 20000);
        pane.reset();
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, start).size(), 1);
    }

    // A second purchase during a watch starts the list again from 2 s: nine polls after it, none
    // left over from the first.
    void secondPurchaseRestartsTheWatch()
    {
        connectMac();
        openPane();
        const double first = now();
        bundle(10)->click();
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 1, 20000);
        // Bought while the first watch waits 3 s (scaled) for its eighth poll.
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(billingRoute, first).size(), 7, 60000);
        QVERIFY(bundle(25)->isEnabled());
        const double second = now();
        bundle(25)->click();
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 2, 20000);
        const double started = hub.requests(checkoutRoute).last().time;
        QTRY_COMPARE_WITH_TIMEOUT(requestsAfter(billingRoute, second).size(), 9, 60000);
        QVERIFY(requestsAfter(billingRoute, second).first().time - started >= pollOffsets.first() * factor - 0.02);
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, second).size(), 9);
    }

    // --- buying --------------------------------------------------------------------------------

    void paymentPage_data()
    {
        QTest::addColumn<bool>("keepCard");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("keeping the card") << true << QJsonObject{{"usd", 25}, {"save_card", true}};
        QTest::newRow("without keeping it") << false << QJsonObject{{"usd", 25}};
    }
    // No saved card: the payment page opens at once; once paid there, the watch shows the hours.
    void paymentPage()
    {
        QFETCH(bool, keepCard);
        QFETCH(QJsonObject, body);
        connectMac();
        openPane();
        if (!keepCard)
            pane->findChild<QCheckBox *>("saveCard")->click();
        bundle(25)->click();
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 1, 20000);
        QCOMPARE(hub.requests(checkoutRoute).size(), 1);
        QCOMPARE(hub.requests(checkoutRoute).first().json.toObject(), body);
        const QUrl page = browser->opened.first();
        QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(page.path().startsWith(QStringLiteral("/standin/pay/")));
        QTRY_COMPARE(text("note"), QStringLiteral("Pay in your browser. The credit shows here within a minute."));
        QVERIFY(!shown(pane.get(), "problem"));

        QCOMPARE(visit(page), 200);
        QTRY_COMPARE_WITH_TIMEOUT(text("paidHours"), QStringLiteral("7.5"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(pane.get(), "cardLabel"), keepCard, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pane->findChildren<ChargeRow *>().size(), 7, 20000);
    }

    // Billing changes while the one-click confirmation is open: a dialog whose price no longer holds
    // closes unbought; one whose words still hold stays and buys at the price it shows.
    void confirmationFollowsBilling_data()
    {
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<bool>("stays");
        QTest::newRow("discount ended") << QJsonObject{{"discount_percent", QJsonValue::Null}} << false;
        QTest::newRow("card removed") << QJsonObject{{"card", QJsonValue::Null}} << false;
        QTest::newRow("credit changed") << QJsonObject{{"paid_hours", 3.0}} << true;
    }
    void confirmationFollowsBilling()
    {
        QFETCH(QJsonObject, change);
        QFETCH(bool, stays);
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"discount_percent", 10}}}}));
        openPane();
        saveCard();
        bundle(25)->click();
        QMessageBox *dialog = nullptr;
        QTRY_VERIFY((dialog = pane->findChild<QMessageBox *>("confirmBuy")) != nullptr);
        QCOMPARE(dialog->findChild<QPushButton *>("confirm")->text(), QStringLiteral("Buy for $22.50"));

        QVERIFY(hub.patchState({{"billing", change}}));
        runTask(rig->model().refreshBilling());
        if (!stays) {
            QTRY_VERIFY(!pane->findChild<QMessageBox *>("confirmBuy"));
            QTest::qWait(200);
            QVERIFY(hub.requests(topUpRoute).isEmpty());
            return;
        }
        QVERIFY(pane->findChild<QMessageBox *>("confirmBuy"));
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(topUpRoute).size(), 1, 20000);
        QCOMPARE(hub.requests(topUpRoute).first().json.toObject().value("usd").toInt(), 25);
    }

    // Disconnected by the hub, then joined again with the pane in view: the old history goes and
    // the new link's billing and history are loaded at once.
    void joinedAgainWhileShownLoadsTheNewLink()
    {
        connectMac();
        openPane();
        const qsizetype oldRows = pane->findChildren<MeetingRow *>().size();
        QVERIFY(oldRows > 0);
        hub.setAnswer(usageRoute, {{"status", 403}});
        pane->load();
        QTRY_VERIFY_WITH_TIMEOUT(!rig->model().profile().setupDone, 20000);
        QTRY_VERIFY(shown(pane.get(), "connect"));
        QVERIFY(rig->model().hubAccount()->meetings().isEmpty());
        hub.clearAnswers();
        // The new congregation has one meeting in its history.
        const QJsonArray meetings = hub.state().value("meetings").toArray();
        QVERIFY(meetings.size() > 1);
        QVERIFY(hub.patchState({{"meetings", QJsonArray{meetings.first()}}}));
        hub.clearRequests();

        QVERIFY(ModelTesting::joinAsSeeded(rig->model()));
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(usageRoute).size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pane->findChildren<MeetingRow *>().size(), 1, 20000);
        QTRY_VERIFY(!shown(pane.get(), "creditStatus"));
        QVERIFY(rig->model().billing().has_value());
    }

    // A card page asked for before a sign-out and answered after it opens nothing, and leaves the
    // card buttons usable once the computer has joined again.
    void cardPageAnsweredAfterASignOut()
    {
        connectMac();
        openPane();
        hub.setAnswer(QStringLiteral("POST /api/vl/card/setup"), {{"hold", "card page"}});
        button("addCard")->click();
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(QStringLiteral("POST /api/vl/card/setup")).size(), 1, 20000);
        QVERIFY(!button("addCard")->isEnabled());
        rig->model().signOut();
        QVERIFY(hub.release("card page"));
        // The operation has ended (its buttons take clicks again, hidden as they are) and opened nothing.
        QTRY_VERIFY_WITH_TIMEOUT(button("addCard")->isEnabled(), 20000);
        QVERIFY(browser->opened.isEmpty());

        hub.clearAnswers();
        QVERIFY(ModelTesting::joinAsSeeded(rig->model()));
        QTRY_VERIFY_WITH_TIMEOUT(shown(pane.get(), "addCard"), 20000);
        QTRY_VERIFY(button("addCard")->isEnabled());
        QVERIFY(!shown(pane.get(), "note") && !shown(pane.get(), "problem"));
    }

    // The spinner and the disabled buttons come before the first wait: a double click buys once.
    void doubleClickBuysOnce()
    {
        connectMac();
        openPane();
        hub.setAnswer(checkoutRoute, {{"delay", 0.5}});
        bundle(10)->click();
        QVERIFY(!bundle(10)->isEnabled() && !bundle(50)->isEnabled());
        QVERIFY(shown(pane.get(), "buyingRow"));
        QCOMPARE(text("buyingText"), QStringLiteral("Opening the payment page…"));
        bundle(10)->click();
        runTask(pane->buy(10));
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 1, 20000);
        QTRY_VERIFY(bundle(10)->isEnabled());
        QVERIFY(!shown(pane.get(), "buyingRow"));
        QCOMPARE(hub.requests(checkoutRoute).size(), 1);
    }

    // A saved card: the confirmation names hours, price and card; Cancel sends nothing; each
    // confirmed purchase sends a new request id; the watch shows the hours.
    void oneClick()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"discount_percent", 10}}}}));
        openPane();
        saveCard();
        QTRY_VERIFY(!shown(pane.get(), "saveCard"));
        QCOMPARE(pane->findChild<FormSection *>("buySection")->footer()->text(),
                 QStringLiteral("One click charges your saved card (Visa ••••4242). Hours don't expire. Unused hours can be "
                                "refunded on request. The receipt goes to the congregation's main e-mail."));
        bundle(25)->click();
        QMessageBox *dialog = nullptr;
        QTRY_VERIFY((dialog = pane->findChild<QMessageBox *>("confirmBuy")) != nullptr);
        QCOMPARE(dialog->text(), QStringLiteral("Buy 5 hours for $22.50 on Visa ••4242?"));
        QCOMPARE(dialog->findChild<QPushButton *>("confirm")->text(), QStringLiteral("Buy for $22.50"));
        confirm("confirmBuy", "cancel");
        QTest::qWait(200);
        QVERIFY(hub.requests(topUpRoute).isEmpty());

        // The busy line names the price confirmed.
        hub.setAnswer(topUpRoute, {{"delay", 1.0}});
        bundle(25)->click();
        confirm("confirmBuy", "confirm");
        QTRY_VERIFY(shown(pane.get(), "buyingRow"));
        QCOMPARE(text("buyingText"), QStringLiteral("Charging your card for $22.50…"));
        QTRY_COMPARE_WITH_TIMEOUT(text("note"), QStringLiteral("Payment made: 5 hours were added."), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(text("paidHours"), QStringLiteral("7.5"), 30000);
        QVERIFY(browser->opened.isEmpty());

        QTRY_VERIFY(bundle(10)->isEnabled());
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(topUpRoute).size(), 2, 20000);
        const QList<StandinRequest> sent = hub.requests(topUpRoute);
        QCOMPARE(sent.at(0).json.toObject().value("usd").toInt(), 25);
        QCOMPARE(sent.at(1).json.toObject().value("usd").toInt(), 10);
        const QString firstId = sent.at(0).json.toObject().value("request_id").toString();
        QCOMPARE(firstId.size(), 36);
        QVERIFY(QUuid::fromString(firstId).version() == QUuid::Random);
        QVERIFY(sent.at(1).json.toObject().value("request_id").toString() != firstId);
    }

    // The bank wants to confirm: its page opens, the note says so, and the watch shows the hours
    // once the confirmation lands.
    void bankConfirmation()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"card_behaviour", "requires_action"}}}}));
        openPane();
        saveCard();
        hub.setAnswer(topUpRoute, {{"complete_after", 3 * factor}});
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 1, 20000);
        QVERIFY(browser->opened.first().path().startsWith(QStringLiteral("/standin/confirm/")));
        QTRY_COMPARE(text("note"),
                     QStringLiteral("Your bank wants to confirm this payment: finish it in your browser. The "
                                    "hours show here within a minute."));
        QTRY_COMPARE_WITH_TIMEOUT(text("paidHours"), QStringLiteral("4.5"), 30000);
    }

    // A declined card: its text in red, no note, no watch.
    void declined()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"card_behaviour", "declines"}}}}));
        openPane();
        saveCard();
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(text("problem"), QStringLiteral("The bank declined the card."), 20000);
        QCOMPARE(role(pane.get(), "problem"), QStringLiteral("red"));
        QVERIFY(!shown(pane.get(), "note"));
        const double after = now();
        quietSpell();
        QCOMPARE(requestsAfter(billingRoute, after).size(), 0);
        QVERIFY(browser->opened.isEmpty());
    }

    // The saved card needs its holder: the hub's text, then the payment page keeping the card, and the watch.
    void needsCheckout()
    {
        connectMac();
        openPane();
        saveCard();
        const QString because = QStringLiteral("Your bank wants you on the payment page this time.");
        hub.setAnswer(topUpRoute, {{"status", 409}, {"json", QJsonObject{{"error", "needs_checkout"}, {"detail", because}}}});
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 1, 20000);
        QCOMPARE(hub.requests(checkoutRoute).first().json.toObject(), (QJsonObject{{"usd", 10}, {"save_card", true}}));
        QVERIFY(browser->opened.first().path().startsWith(QStringLiteral("/standin/pay/")));
        QTRY_COMPARE(text("note"), because);
        QVERIFY(!shown(pane.get(), "problem"));
        QCOMPARE(visit(browser->opened.first()), 200);
        QTRY_COMPARE_WITH_TIMEOUT(text("paidHours"), QStringLiteral("4.5"), 30000);
    }

    // The payment page that follows "needs checkout" fails: the hub's reason stays the only word, and
    // nothing else happens, not even for a refused token.
    void needsCheckoutThenThePageFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("signed out") << 403;
    }
    void needsCheckoutThenThePageFails()
    {
        QFETCH(int, status);
        connectMac();
        openPane();
        saveCard();
        hub.setAnswer(topUpRoute,
                      {{"status", 409}, {"json", QJsonObject{{"error", "no_card"}, {"detail", "Pay on the page."}}}});
        hub.setAnswer(checkoutRoute, {{"status", status}});
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(checkoutRoute).size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(bundle(10)->isEnabled(), 20000);
        QCOMPARE(text("note"), QStringLiteral("Pay on the page."));
        QVERIFY(!shown(pane.get(), "problem"));
        QVERIFY(!shown(pane.get(), "buyingRow"));
        QVERIFY(browser->opened.isEmpty());
        QVERIFY(rig->model().profile().setupDone);
        QCOMPARE(rig->model().hubAccount()->link(), HubAccount::Link::joined);
        QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken), std::optional<QString>(StandinHub::seededToken()));
    }

    // A purchase's note belongs to the session it was made in: the payment page it led to, answered
    // after a sign-out and a new join, opens nothing and says nothing in the new session.
    void noteOfAPurchaseBeforeASignOut()
    {
        connectMac();
        openPane();
        saveCard();
        hub.setAnswer(
            topUpRoute,
            {{"status", 409}, {"json", QJsonObject{{"error", "no_card"}, {"detail", "No card on file, use the page."}}}});
        hub.setAnswer(checkoutRoute, {{"hold", "page"}});
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(text("note"), QStringLiteral("No card on file, use the page."), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(checkoutRoute).size(), 1, 20000);
        rig->model().signOut();
        QVERIFY(ModelTesting::joinAsSeeded(rig->model()));
        QTRY_VERIFY_WITH_TIMEOUT(shown(pane.get(), "buySection"), 20000);
        QVERIFY(hub.release("page"));
        QTRY_VERIFY_WITH_TIMEOUT(bundle(10) && bundle(10)->isEnabled(), 20000);
        QTest::qWait(300);
        QVERIFY(!shown(pane.get(), "note"));
        QVERIFY(!shown(pane.get(), "problem"));
        QVERIFY(browser->opened.isEmpty());
    }

    void disconnectedSignsOut_data()
    {
        QTest::addColumn<bool>("byCard");
        QTest::newRow("one click") << true;
        QTest::newRow("payment page") << false;
    }
    void disconnectedSignsOut()
    {
        QFETCH(bool, byCard);
        connectMac();
        openPane();
        if (byCard)
            saveCard();
        hub.setAnswer(byCard ? topUpRoute : checkoutRoute, {{"status", 403}});
        bundle(10)->click();
        if (byCard)
            confirm("confirmBuy", "confirm");
        QTRY_VERIFY_WITH_TIMEOUT(!rig->model().profile().setupDone, 20000);
        QTRY_VERIFY(shown(pane.get(), "connect"));
        QCOMPARE(rig->model().hubAccount()->link(), HubAccount::Link::signedOut);
        QVERIFY(!KeychainTesting::get(Keychain::Item::deviceToken));
        QVERIFY(browser->opened.isEmpty());
    }

    // The hub holds the first top-up past the deadline, then the second: its outcome stays unknown,
    // billing reads in between settle nothing, and every press asks for that same purchase again
    // (another bundle after saying so) until an answer tells: the card is charged once, and the
    // pane ends showing that charge.
    void heldPurchaseIsChargedOnce()
    {
        connectMac();
        openPane();
        saveCard();
        const QJsonObject before = hub.state().value("billing").toObject();
        const qsizetype chargesBefore = hub.state().value("charges").toArray().size();
        hub.setAnswerSequence(topUpRoute,
                              QJsonArray{QJsonObject{{"hold", "first"}}, QJsonObject{{"hold", "second"}}, QJsonObject()});
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        const QString notKnown = QStringLiteral(
            "Cannot reach 127.0.0.1. Is the internet connected? Whether the card was charged is not known yet: buying "
            "again asks about this payment first, and it is never charged twice.");
        QTRY_COMPARE_WITH_TIMEOUT(text("problem"), notKnown, 20000);
        // The watch reads billing meanwhile; the hub has not charged yet, and the purchase stays unknown.
        QTRY_VERIFY_WITH_TIMEOUT(hub.requests(billingRoute).size() >= 3, 20000);

        // Another bundle: told first, then the lost purchase is asked again, at its own price.
        QTRY_VERIFY(bundle(25)->isEnabled());
        bundle(25)->click();
        QMessageBox *unknown = nullptr;
        QTRY_VERIFY((unknown = pane->findChild<QMessageBox *>("lastPaymentUnknown")) != nullptr);
        QCOMPARE(unknown->text(), QStringLiteral("The last payment's outcome is not known yet."));
        QCOMPARE(unknown->findChild<QPushButton *>("confirm")->text(), QStringLiteral("Ask about the $10 payment"));
        confirm("lastPaymentUnknown", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(topUpRoute).size(), 2, 20000);
        QCOMPARE(text("buyingText"), QStringLiteral("Charging your card for $10…"));
        QTRY_COMPARE_WITH_TIMEOUT(text("problem"), notKnown, 20000);

        // The hub carries both out late: one charge, which billing shows. That read settles nothing.
        QVERIFY(hub.release("first") && hub.release("second"));
        QTRY_COMPARE_WITH_TIMEOUT(hub.state().value("charges").toArray().size(), chargesBefore + 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(text("paidHours"), QStringLiteral("4.5"), 30000);
        QTRY_VERIFY(bundle(25)->isEnabled());
        bundle(25)->click();
        QVERIFY(pane->findChild<QMessageBox *>("lastPaymentUnknown"));
        confirm("lastPaymentUnknown", "cancel");

        // The same bundle: its own confirmation, and the same purchase again, which the hub answers.
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(text("note"), QStringLiteral("Payment made: 2 hours were added."), 20000);
        QVERIFY(!shown(pane.get(), "problem"));

        const QList<StandinRequest> sent = hub.requests(topUpRoute);
        QCOMPARE(sent.size(), 3);
        for (const StandinRequest &request : sent) {
            QCOMPARE(request.json.toObject().value("usd").toInt(), 10);
            QCOMPARE(request.json.toObject().value("request_id"), sent.first().json.toObject().value("request_id"));
        }
        const QJsonArray charges = hub.state().value("charges").toArray();
        QCOMPARE(charges.size(), chargesBefore + 1);
        QCOMPARE(charges.first().toObject().value("amount_usd").toDouble(), 10.0);
        QCOMPARE(hub.state().value("billing").toObject().value("paid_hours").toDouble(),
                 before.value("paid_hours").toDouble() + 2);
        QTRY_COMPARE_WITH_TIMEOUT(tracked<ChargeRow>(pane.get()).size(), charges.size(), 30000);

        // Settled: the next purchase is a new one.
        QVERIFY(!rig->model().hubAccount()->unsettledTopUp());
        QTRY_VERIFY(bundle(25)->isEnabled());
        bundle(25)->click();
        QVERIFY(pane->findChild<QMessageBox *>("confirmBuy"));
        confirm("confirmBuy", "cancel");
    }

    // Lost, then pressed again before any billing read: the same id, so the hub counts one purchase.
    void lostAnswerRetriedBeforeAnyReadKeepsItsId()
    {
        connectMac();
        openPane();
        saveCard();
        hub.setAnswerSequence(topUpRoute, QJsonArray{QJsonObject{{"drop_after", true}}, QJsonObject()});
        // Billing reads fail until the retry: nothing tells the outcome before it.
        hub.setAnswer(billingRoute, {{"status", 500}});
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_VERIFY_WITH_TIMEOUT(
            text("problem").startsWith(QStringLiteral("Cannot reach 127.0.0.1. Is the internet connected? ")), 20000);
        QTRY_VERIFY(bundle(10)->isEnabled());
        bundle(10)->click();
        confirm("confirmBuy", "confirm");
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(topUpRoute).size(), 2, 20000);
        const QList<StandinRequest> sent = hub.requests(topUpRoute);
        QCOMPARE(sent.at(1).json.toObject().value("request_id"), sent.at(0).json.toObject().value("request_id"));
        QTRY_COMPARE_WITH_TIMEOUT(text("note"), QStringLiteral("Payment made: 2 hours were added."), 20000);
        QCOMPARE(hub.state().value("topups").toObject().size(), 1);
        QCOMPARE(hub.state().value("billing").toObject().value("paid_hours").toDouble(), 4.5);
    }

    // --- the card ------------------------------------------------------------------------------

    // Add, replace and remove: the card page opens, the watch picks up the card, removal re-reads billing.
    void cardAddReplaceRemove()
    {
        connectMac();
        openPane();
        button("addCard")->click();
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 1, 20000);
        QVERIFY(browser->opened.first().path().startsWith(QStringLiteral("/standin/card/")));
        QTRY_COMPARE(text("note"),
                     QStringLiteral("Enter the card on Stripe's page in your browser. It shows here within a minute."));
        QCOMPARE(visit(browser->opened.first()), 200);
        QTRY_VERIFY_WITH_TIMEOUT(shown(pane.get(), "cardLabel"), 30000);
        QCOMPARE(pane->findChild<SymbolLabel *>("cardLabel")->text(), QStringLiteral("Visa ••••4242"));
        QCOMPARE(text("cardExpiry"), QStringLiteral("expires 04/31"));
        QVERIFY(!shown(pane.get(), "addCard"));
        QVERIFY(pane->findChild<QCheckBox *>("autoTopUp")->isEnabled());

        button("replaceCard")->click();
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 2, 20000);
        QVERIFY(browser->opened.at(1).path().startsWith(QStringLiteral("/standin/card/")));
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/card/setup")).size(), 2);

        QTRY_VERIFY(button("removeCard")->isEnabled());
        button("removeCard")->click();
        QMessageBox *dialog = nullptr;
        QTRY_VERIFY((dialog = pane->findChild<QMessageBox *>("confirmRemove")) != nullptr);
        QCOMPARE(dialog->text(), QStringLiteral("Remove the saved card?"));
        QCOMPARE(dialog->informativeText(),
                 QStringLiteral("Buying will open Stripe's payment page again, and automatic top-up turns off."));
        confirm("confirmRemove", "cancel");
        QTest::qWait(200);
        QVERIFY(hub.requests(QStringLiteral("POST /api/vl/card/remove")).isEmpty());
        button("removeCard")->click();
        confirm("confirmRemove", "confirm");
        QTRY_VERIFY_WITH_TIMEOUT(shown(pane.get(), "noCard"), 20000);
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/card/remove")).size(), 1);
        QVERIFY(!pane->findChild<QCheckBox *>("autoTopUp")->isEnabled());
    }

    void cardSetupFails()
    {
        connectMac();
        openPane();
        hub.setAnswer(QStringLiteral("POST /api/vl/card/setup"), {{"status", 200}, {"json", QJsonObject{{"url", "ftp://x"}}}});
        button("addCard")->click();
        QTRY_COMPARE_WITH_TIMEOUT(text("cardProblem"), QStringLiteral("Stripe's page didn't open. Try again."), 20000);
        QTRY_VERIFY(button("addCard")->isEnabled());
        QVERIFY(browser->opened.isEmpty());
        QVERIFY(!shown(pane.get(), "note"));
    }

    // --- automatic top-up ----------------------------------------------------------------------

    // One request per operator action, none when a new billing answer arrives.
    void autoTopUpFollowsTheOperatorOnly()
    {
        connectMac();
        openPane();
        saveCard();
        auto *toggle = pane->findChild<QCheckBox *>("autoTopUp");
        auto *picker = pane->findChild<QComboBox *>("autoBundle");
        QTRY_VERIFY(toggle->isEnabled());
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(0), QStringLiteral("$10 · 2 hours"));
        QCOMPARE(picker->currentText(), QStringLiteral("$25 · 5 hours"));
        QVERIFY(
            pane->findChild<FormSection *>("autoSection")->footer()->text().startsWith(QStringLiteral("After a meeting, ")));

        toggle->click();
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(autoRoute).size(), 1, 20000);
        QCOMPARE(hub.requests(autoRoute).first().json.toObject(), (QJsonObject{{"enabled", true}, {"usd", 25}}));
        QTRY_VERIFY(toggle->isEnabled());
        QVERIFY(toggle->isChecked());

        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(autoRoute).size(), 2, 20000);
        QCOMPARE(hub.requests(autoRoute).at(1).json.toObject(), (QJsonObject{{"enabled", true}, {"usd", 50}}));
        QTRY_COMPARE(picker->currentText(), QStringLiteral("$50 · 11 hours"));

        // A change made elsewhere reaches the controls without a request of their own.
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"auto_topup", QJsonObject{{"enabled", false}, {"usd", 10}}}}}}));
        runTask(pane->load());
        QTRY_VERIFY(!toggle->isChecked());
        QCOMPARE(picker->currentText(), QStringLiteral("$10 · 2 hours"));
        QTest::qWait(200);
        QCOMPARE(hub.requests(autoRoute).size(), 2);
    }

    // A refused change shows the previous setting again, and the refusal.
    void refusedAutoTopUpSnapsBack()
    {
        connectMac();
        openPane();
        saveCard();
        hub.setAnswer(autoRoute, {{"status", 409}, {"json", QJsonObject{{"detail", "Not now."}}}});
        auto *toggle = pane->findChild<QCheckBox *>("autoTopUp");
        auto *picker = pane->findChild<QComboBox *>("autoBundle");
        QTRY_VERIFY(toggle->isEnabled());
        toggle->click();
        QTRY_COMPARE_WITH_TIMEOUT(text("autoProblem"), QStringLiteral("Not now."), 20000);
        QTRY_VERIFY(toggle->isEnabled());
        QVERIFY(!toggle->isChecked());

        QTest::keyClick(picker, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(autoRoute).size(), 2, 20000);
        QCOMPARE(hub.requests(autoRoute).at(1).json.toObject(), (QJsonObject{{"enabled", false}, {"usd", 10}}));
        QTRY_VERIFY(picker->isEnabled());
        QCOMPARE(picker->currentText(), QStringLiteral("$25 · 5 hours"));
    }

    // The problem line is grey only for a route the hub lacks, whatever a refusal's words.
    void problemColourFollowsItsKind_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("colorRole");
        QTest::newRow("older hub without the route") << QJsonObject{{"status", 404}} << "secondary";
        QTest::newRow("refusal in the notice's words")
            << QJsonObject{{"status", 409}, {"json", QJsonObject{{"detail", "Available after the next update."}}}} << "red";
    }
    void problemColourFollowsItsKind()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, colorRole);
        connectMac();
        openPane();
        saveCard();
        hub.setAnswer(autoRoute, answer);
        auto *toggle = pane->findChild<QCheckBox *>("autoTopUp");
        QTRY_VERIFY(toggle->isEnabled());
        toggle->click();
        QTRY_COMPARE_WITH_TIMEOUT(text("autoProblem"), QStringLiteral("Available after the next update."), 20000);
        QCOMPARE(role(pane.get(), "autoProblem"), colorRole);
    }

    // A stored bundle the hub no longer offers has no choice of its own.
    void autoTopUpOfAnUnofferedBundle()
    {
        connectMac();
        QVERIFY(hub.patchState({{"billing", QJsonObject{{"card", visa}, {"auto_topup", QJsonObject{{"usd", 99}}}}}}));
        openPane();
        auto *picker = pane->findChild<QComboBox *>("autoBundle");
        QTRY_COMPARE(picker->count(), 3);
        QCOMPARE(picker->currentIndex(), -1);
    }

    // --- the account page ----------------------------------------------------------------------

    void accountPage_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("opened"); // a prefix of the address
        QTest::newRow("signed-in link") << QJsonObject() << "/account?session=";
        QTest::newRow("no link: the plain page") << QJsonObject{{"status", 500}} << "/account";
    }
    void accountPage()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, opened);
        connectMac();
        openPane();
        QCOMPARE(pane->findChild<FormSection *>("manageSection")->footer()->text(),
                 QStringLiteral("Opens your account on vorlune.church, already signed in: buy credit, change the card, see "
                                "receipts, or redeem a code from Vorlune."));
        hub.setAnswer(QStringLiteral("POST /api/vl/web/link"), answer);
        const double start = now();
        button("openAccount")->click();
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened.size(), 1, 20000);
        const QUrl page = browser->opened.first();
        QVERIFY2(page.toString().startsWith(hub.url().toString() + opened), qPrintable(page.toString()));
        // The watch follows what is done on the website.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsAfter(billingRoute, start).isEmpty(), 20000);
        QTRY_VERIFY(button("openAccount")->isEnabled());
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestBillingSettings)
#include "tst_billingsettings.moc"
