#include "HubTestSupport.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "hub/client/HubClient.h"

#include <QJsonArray>
#include <QTest>

// Every status rule as a table of (answer) -> (error type, text), each answer
// served by the stand-in hub to the operation that reads it.
class HubStatusRulesTest : public QObject {
    Q_OBJECT

    StandinHub hub;

    // The body goes in as a JSON value under its own key, so json(429, QJsonObject()) is an answer
    // with an empty object and differs from bare(429), which has no body entry.
    static QJsonObject json(int status, const QJsonValue &body) { return {{"status", status}, {"json", body}}; }
    // For rows where the status alone must decide: bare(404) gives NotAvailable for "slug" but a
    // plain Failure for "pair".
    static QJsonObject bare(int status) { return {{"status", status}}; }
    // An error page that is not JSON. No part of its markup may reach the user, so html(500) is
    // expected to end as "Server error 500."
    static QJsonObject html(int status)
    {
        return {{"status", status},
                {"body", "<!DOCTYPE html><html><body><h1>Error</h1></body></html>"},
                {"content_type", "text/html"}};
    }

    static QString route(const QString &operation)
    {
        static const QHash<QString, QString> routes{
            {"slug", "POST /api/vl/slug"},
            {"account", "GET /api/vl/account"},
            {"addEmail", "POST /api/vl/emails"},
            {"revoke", "POST /api/vl/devices/revoke"},
            {"pairingCode", "POST /api/vl/pairing-code"},
            {"pair", "POST /api/vl/pair"},
            {"emailCode", "POST /api/vl/email-code"},
            {"logs", "POST /api/vl/logs"},
            {"checkout", "POST /api/vl/checkout"},
            {"cardSetup", "POST /api/vl/card/setup"},
            {"removeCard", "POST /api/vl/card/remove"},
            {"topUp", "POST /api/vl/topup"},
            {"autoTopUp", "POST /api/vl/auto-topup"},
            {"usage", "GET /api/vl/usage"},
        };
        // A name missing from the table gives an empty string here, not an error; run() is where
        // an unknown name shows up.
        return routes.value(operation);
    }

    // Makes the client call for the operation and reduces its outcome to a kind and a text, so
    // that one test body can serve all rows. The arguments are fixed, because what varies between
    // rows is the hub's answer, not the request.
    static Thrown run(const QString &operation)
    {
        // Calls made as a connected device need this token; "pair" and "emailCode" are made
        // without one.
        const QString token = StandinHub::seededToken();
        if (operation == u"slug")
            return thrownBy(HubClient::changeSlug(QStringLiteral("riverside-2"), token));
        if (operation == u"account")
            return thrownBy(HubClient::account(token));
        if (operation == u"addEmail")
            return thrownBy(HubClient::addEmail(QStringLiteral("new@riverside.example"), false, token));
        if (operation == u"revoke")
            return thrownBy(HubClient::revokeDevice(2, token));
        if (operation == u"pairingCode")
            return thrownBy(HubClient::pairingCode(token));
        if (operation == u"pair")
            return thrownBy(HubClient::pair(QStringLiteral("ABCD-EFGH"), QStringLiteral("Hall")));
        if (operation == u"emailCode")
            return thrownBy(HubClient::emailCode(QStringLiteral("clerk@riverside.example")));
        if (operation == u"logs")
            return thrownBy(HubClient::sendLogs({}, QStringLiteral("facts"), QString(), token));
        if (operation == u"checkout")
            return thrownBy(HubClient::checkout(25, false, token));
        if (operation == u"cardSetup")
            return thrownBy(HubClient::cardSetup(token));
        if (operation == u"removeCard")
            return thrownBy(HubClient::removeCard(token));
        // thrownBy() is not enough for this operation: a 409 can end in a value instead of an
        // error, and the rows have to tell the two apart.
        if (operation == u"topUp") {
            // The payment page needed instead is an answer of its own, with the hub's reason.
            const TaskOutcome<Hub::TopUpResult> outcome = runTask(HubClient::topUp(25, QStringLiteral("request-1"), token));
            if (outcome.error)
                return describe(outcome.error);
            // "checkout" is not an error type but a kind used by this table alone. A 409 with
            // needs_checkout and the detail "Use the page." comes out as "checkout" with that
            // text.
            if (outcome.value && outcome.value->kind == Hub::TopUpResult::Kind::checkout)
                return {QStringLiteral("checkout"), outcome.value->message};
            // No row expects "unfinished", so a task that ends with neither an error nor a result
            // fails the comparison and isn't mistaken for success.
            return {outcome.finished ? QStringLiteral("none") : QStringLiteral("unfinished"), {}};
        }
        if (operation == u"autoTopUp")
            return thrownBy(HubClient::setAutoTopUp(true, 25, token));
        if (operation == u"usage")
            return thrownBy(HubClient::usage(token));
        // No row expects this kind, so a mistyped operation name fails its row in rules().
        return {QStringLiteral("unknown operation"), operation};
    }

    // Streams the values in the order in which rules_data() adds its columns; the two must change
    // together. Leaving out the text expects an empty one, so a "none" row also checks that no
    // text came back.
    static void row(const char *name, const QString &operation, const QJsonObject &answer, const QString &kind,
                    const QString &text = {})
    {
        QTest::newRow(name) << operation << answer << kind << text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QVERIFY returns from the function when the hub doesn't start, so the client is not
        // pointed at it, and Qt Test then skips the test functions.
        QVERIFY(hub.start());
        hub.useAsHub();
    }

    // Qt Test calls this before each data row, not just once per function, so no row sees an
    // answer set by an earlier one.
    void init() { hub.clearAnswers(); }

    // Qt Test runs this before rules() because of the _data suffix. The part of a row's name
    // before the colon tells which rule it belongs to.
    void rules_data()
    {
        // The column names and types must match the QFETCH lines in rules(), which look them up by
        // name.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // The expected texts are written out here and not taken from the client, so a changed
        // wording there fails the rows that use it.
        const QString notAvailable = QStringLiteral("Available after the next update.");
        const QString signedOut = QStringLiteral("This Mac was disconnected from the congregation.");
        const QString notEmail = QStringLiteral("That doesn't look like an e-mail address.");

        // The general rule.
        row("general: 200", "slug", json(200, QJsonObject{{"slug", "riverside-2"}}), "none");
        row("general: bare 404", "slug", bare(404), "NotAvailable", notAvailable);
        row("general: 404 HTML page", "slug", html(404), "NotAvailable", notAvailable);
        // A detail of exactly "Not Found", or one that isn't text, counts as no word from the hub
        // itself: the route is taken to be missing, as with a bare 404.
        row("general: 404 Not Found", "slug", json(404, QJsonObject{{"detail", "Not Found"}}), "NotAvailable", notAvailable);
        row("general: 404 numeric detail", "slug", json(404, QJsonObject{{"detail", 3}}), "NotAvailable", notAvailable);
        // Any other text shows that the hub knows the route and is refusing this request, so its
        // words are shown.
        row("general: 404 hub's own detail", "slug", json(404, QJsonObject{{"detail", "No such congregation."}}), "Failure",
            "No such congregation.");
        // An error key alone marks the answer as the hub's own, even beside the detail "Not
        // Found".
        row("general: 404 error key with message", "slug",
            json(404, QJsonObject{{"error", "gone"}, {"message", "Gone."}, {"detail", "Not Found"}}), "Failure", "Gone.");
        // The value of the error key is not for display: "gone" does not appear, and the text
        // falls back to the status number.
        row("general: 404 error key alone", "slug", json(404, QJsonObject{{"error", "gone"}}), "Failure", "Server error 404.");
        row("general: 405 Method Not Allowed", "slug", json(405, QJsonObject{{"detail", "Method Not Allowed"}}), "NotAvailable",
            notAvailable);
        row("general: 405 other text", "slug", json(405, QJsonObject{{"detail", "Use the new form."}}), "Failure",
            "Use the new form.");
        row("general: 429 without text", "slug", json(429, QJsonObject()), "Failure", "Too many tries. Try again later.");
        row("general: 429 with text", "slug", json(429, QJsonObject{{"detail", "Slow down."}}), "Failure", "Slow down.");
        // The hub's own text is dropped here: a 403 on a call made with the token means that the
        // device is no longer connected, and the fixed sentence says so.
        row("general: 403 signs out", "slug", json(403, QJsonObject{{"detail", "Token revoked."}}), "SignedOut", signedOut);
        // Only 403 signs out under this rule; a 401 keeps the hub's text and stays an ordinary
        // failure.
        row("general: 401 is a failure", "slug", json(401, QJsonObject{{"detail", "Not authenticated"}}), "Failure",
            "Not authenticated");
        row("general: bare 401", "slug", bare(401), "Failure", "Server error 401.");
        row("general: 407 with text", "slug", json(407, QJsonObject{{"detail", "Sign in to the proxy."}}), "Failure",
            "Sign in to the proxy.");
        row("general: bare 407", "slug", bare(407), "Failure", "Server error 407.");
        row("top-up: 407", "topUp", bare(407), "Failure", "Server error 407.");
        row("general: 500 HTML page", "slug", html(500), "Failure", "Server error 500.");
        row("general: message wins over detail", "slug", json(400, QJsonObject{{"message", "M."}, {"detail", "D."}}), "Failure",
            "M.");
        // A message of the wrong type is passed over, and the detail is tried next.
        row("general: message not a text", "slug", json(400, QJsonObject{{"message", 5}, {"detail", "D."}}), "Failure", "D.");
        // Five entries give four lines. "new_slug" is shown as "new slug" without the leading
        // "body", and the number 0 is shown as "0". The third entry has no msg and is dropped; the
        // last two have no place to name, so their message stands alone.
        row("general: validation list", "slug",
            json(422,
                 QJsonObject{
                     {"detail",
                      QJsonArray{QJsonObject{{"loc", QJsonArray{"body", "new_slug"}}, {"msg", "too short"}},
                                 QJsonObject{{"loc", QJsonArray{"body", 0}}, {"msg", "not allowed"}},
                                 QJsonObject{{"loc", QJsonArray{"body"}}}, QJsonObject{{"loc", QJsonArray{}}, {"msg", "plain"}},
                                 QJsonObject{{"msg", "no place"}}}}}),
            "Failure", "new slug: too short\n0: not allowed\nplain\nno place");
        // A list of objects is still accepted when none has a usable msg, so the text is empty and
        // does not fall back to "Server error 422."
        row("general: validation list without messages", "slug",
            json(422, QJsonObject{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body"}}}, QJsonObject{{"msg", 4}}}}}),
            "Failure", "");
        // One entry that isn't an object rejects the whole list: "a" is lost too, and the status
        // number is shown.
        row("general: validation list with a non-object", "slug",
            json(422, QJsonObject{{"detail", QJsonArray{QJsonObject{{"msg", "a"}}, 3}}}), "Failure", "Server error 422.");
        row("general: usage 403", "usage", bare(403), "SignedOut", signedOut);
        row("general: card removal 404", "removeCard", bare(404), "NotAvailable", notAvailable);
        row("general: card removal 200", "removeCard", json(200, QJsonObject()), "none");
        // The same no_card answer that sends "topUp" to the payment page is a plain failure here.
        row("general: automatic top-up 409", "autoTopUp",
            json(409, QJsonObject{{"error", "no_card"}, {"detail", "Save a card first."}}), "Failure", "Save a card first.");

        // The account rule.
        row("account: 200", "account", json(200, QJsonObject()), "none");
        row("account: bare 404", "account", bare(404), "NotAvailable", notAvailable);
        // The hub's words are replaced: a 422 on this operation is reported as a bad address
        // whatever the detail says.
        row("account: 422", "addEmail", json(422, QJsonObject{{"detail", "bad address"}}), "Failure", notEmail);
        row("account: 403", "revoke", json(403, QJsonObject{{"error", "x"}}), "SignedOut", signedOut);
        row("account: 429 with text", "account", json(429, QJsonObject{{"detail", "Slow down."}}), "Failure", "Slow down.");
        // Differs from the general rule, where a 429 without text reads "Too many tries. Try again
        // later."
        row("account: 429 without text", "account", json(429, QJsonObject()), "Failure", "Server error 429.");
        row("account: 409 hub text", "addEmail", json(409, QJsonObject{{"error", "exists"}, {"detail", "Already there."}}),
            "Failure", "Already there.");
        row("account: 404 hub's own", "revoke", json(404, QJsonObject{{"error", "not_found"}, {"detail", "No such device."}}),
            "Failure", "No such device.");
        row("account: 500 HTML", "account", html(500), "Failure", "Server error 500.");

        // Pairing codes.
        row("pairing code: 200", "pairingCode", json(200, QJsonObject{{"code", "ABCD-EFGH"}}), "none");
        row("pairing code: bare 404", "pairingCode", bare(404), "NotAvailable", notAvailable);
        row("pairing code: 429 ignores the hub's text", "pairingCode", json(429, QJsonObject{{"detail", "x"}}), "Failure",
            "Too many codes this hour. Try again later.");
        row("pairing code: 403", "pairingCode", bare(403), "SignedOut", signedOut);
        // A success status is not enough. The number 1234 is not converted to text, so the code
        // counts as absent and the failure carries the status 200.
        row("pairing code: success without a code", "pairingCode", json(200, QJsonObject{{"code", 1234}}), "Failure",
            "Server error 200.");
        row("pairing code: 500 with text", "pairingCode", json(500, QJsonObject{{"message", "Down."}}), "Failure", "Down.");

        // Pairing: no route-missing test, 403 never signs out.
        row("pair: bare 404", "pair", bare(404), "Failure", "Server error 404.");
        // bad_code selects the fixed sentence and the detail "x" is ignored; with another error,
        // as in the next row, the hub's own text is shown.
        row("pair: 403 bad_code", "pair", json(403, QJsonObject{{"error", "bad_code"}, {"detail", "x"}}), "Failure",
            "That code is wrong or has expired. Ask for a new one: codes work once, for 15 minutes.");
        row("pair: 403 other error", "pair", json(403, QJsonObject{{"error", "blocked"}, {"detail", "Blocked."}}), "Failure",
            "Blocked.");
        row("pair: bare 403", "pair", bare(403), "Failure", "Server error 403.");
        // Pairing exists to obtain the token, so a 200 without a usable one has to be a failure.
        row("pair: empty token", "pair", json(200, QJsonObject{{"device_token", ""}}), "Failure",
            "The server did not send a device token. Try again.");
        row("pair: token not a text", "pair", json(200, QJsonObject{{"device_token", 5}}), "Failure",
            "The server did not send a device token. Try again.");
        row("pair: 429 without retry_after", "pair", json(429, QJsonObject()), "Failure",
            "Too many tries. Try again in 1 minute.");
        // The wait is rounded up to whole minutes and is at least one: 59 s gives 1, 61 s gives 2,
        // 120 s gives exactly 2 and 3600 s gives 60. "minute" is singular only for 1.
        row("pair: 429 after 59 s", "pair", json(429, QJsonObject{{"retry_after", 59}}), "Failure",
            "Too many tries. Try again in 1 minute.");
        row("pair: 429 after 61 s", "pair", json(429, QJsonObject{{"retry_after", 61}}), "Failure",
            "Too many tries. Try again in 2 minutes.");
        row("pair: 429 after 120 s", "pair", json(429, QJsonObject{{"retry_after", 120}}), "Failure",
            "Too many tries. Try again in 2 minutes.");
        row("pair: 429 after 3600 s", "pair", json(429, QJsonObject{{"retry_after", 3600}}), "Failure",
            "Too many tries. Try again in 60 minutes.");
        // Zero and negative waits are raised to one minute, so the text never tells the user to
        // wait 0 minutes.
        row("pair: 429 after 0 s", "pair", json(429, QJsonObject{{"retry_after", 0}}), "Failure",
            "Too many tries. Try again in 1 minute.");
        row("pair: 429 after -30 s", "pair", json(429, QJsonObject{{"retry_after", -30}}), "Failure",
            "Too many tries. Try again in 1 minute.");
        // The text "600" is not parsed, or the wait would read 10 minutes; it is treated like a
        // missing value.
        row("pair: 429 retry_after as text", "pair", json(429, QJsonObject{{"retry_after", "600"}}), "Failure",
            "Too many tries. Try again in 1 minute.");
        // The fraction must survive until the rounding: 60.5 s needs 2 minutes, while cutting it
        // to 60 first would give 1.
        row("pair: 429 retry_after fraction", "pair", json(429, QJsonObject{{"retry_after", 60.5}}), "Failure",
            "Too many tries. Try again in 2 minutes.");

        // The e-mailed code.
        row("email code: 422", "emailCode", json(422, QJsonObject{{"detail", "x"}}), "Failure", notEmail);
        row("email code: 429", "emailCode", json(429, QJsonObject{{"detail", "x"}}), "Failure",
            "Too many codes asked for. Wait an hour, or use Add device on a connected Mac.");
        row("email code: 503", "emailCode", bare(503), "Failure",
            "Vorlune can't send e-mail yet. On a Mac that is already connected, open Settings → Congregation → Add device, and enter the code it shows.");
        // As with pairing, a bare 404 is not read as a missing feature.
        row("email code: bare 404", "emailCode", bare(404), "Failure", "Server error 404.");
        // This call carries no token, so a 403 says nothing about whether the device is still
        // connected.
        row("email code: 403 is no sign-out", "emailCode", json(403, QJsonObject{{"detail", "Nope."}}), "Failure", "Nope.");

        // Log upload.
        row("logs: no reference", "logs", json(200, QJsonObject()), "Failure", "The logs were not stored. Try again later.");
        // The upload counts as stored only with a whole number as reference; "12" is not
        // converted, and 12.5 in the next row is not rounded.
        row("logs: reference as text", "logs", json(200, QJsonObject{{"ref", "12"}}), "Failure",
            "The logs were not stored. Try again later.");
        row("logs: reference not whole", "logs", json(200, QJsonObject{{"ref", 12.5}}), "Failure",
            "The logs were not stored. Try again later.");
        row("logs: 403", "logs", bare(403), "SignedOut", signedOut);

        // Pages for the browser.
        const QString paymentPage = QStringLiteral("The payment page didn't open. Try again.");
        row("checkout: 503", "checkout", json(503, QJsonObject{{"detail", "x"}}), "Failure",
            "Buying credit isn't set up yet. Write to support@vorlune.church.");
        row("checkout: no url", "checkout", json(200, QJsonObject()), "Failure", paymentPage);
        row("checkout: url not a text", "checkout", json(200, QJsonObject{{"url", 5}}), "Failure", paymentPage);
        // The address is meant for the browser, so its scheme is checked as well as its presence:
        // ftp and javascript are refused with the same text as a missing address, and https
        // passes.
        row("checkout: ftp url", "checkout", json(200, QJsonObject{{"url", "ftp://pay.example.com/x"}}), "Failure",
            paymentPage);
        row("checkout: script url", "checkout", json(200, QJsonObject{{"url", "javascript:alert(1)"}}), "Failure", paymentPage);
        row("checkout: https url", "checkout", json(200, QJsonObject{{"url", "https://pay.example.com/c/1"}}), "none");
        row("checkout: 403", "checkout", bare(403), "SignedOut", signedOut);
        row("checkout: bare 404", "checkout", bare(404), "NotAvailable", notAvailable);
        // "topUp" has a text of its own for a 402 without words; here the general rule applies.
        row("checkout: 402 is general", "checkout", json(402, QJsonObject{{"detail", "Declined."}}), "Failure", "Declined.");
        row("card setup: 503", "cardSetup", bare(503), "Failure",
            "Saving a card isn't set up yet. Write to support@vorlune.church.");
        row("card setup: no url", "cardSetup", json(200, QJsonObject{{"url", ""}}), "Failure",
            "Stripe's page didn't open. Try again.");

        // Top-up.
        row("top-up: 503", "topUp", bare(503), "Failure", "Buying credit isn't set up yet. Write to support@vorlune.church.");
        // The client gives this back as a value, not an error, with an empty message because the
        // hub sent no reason.
        row("top-up: 409 no_card", "topUp", json(409, QJsonObject{{"error", "no_card"}}), "checkout", "");
        row("top-up: 409 needs_checkout", "topUp",
            json(409, QJsonObject{{"error", "needs_checkout"}, {"detail", "Use the page."}}), "checkout", "Use the page.");
        // Only no_card and needs_checkout lead to the payment page in these rows; "busy" stays a
        // failure and its name is not shown.
        row("top-up: 409 other error", "topUp", json(409, QJsonObject{{"error", "busy"}}), "Failure", "Server error 409.");
        row("top-up: 409 other error with text", "topUp", json(409, QJsonObject{{"error", "busy"}, {"message", "Busy."}}),
            "Failure", "Busy.");
        row("top-up: 402", "topUp", json(402, QJsonObject()), "Failure", "Your card was declined.");
        row("top-up: 402 with text", "topUp", json(402, QJsonObject{{"detail", "Insufficient funds."}}), "Failure",
            "Insufficient funds.");
        row("top-up: 403", "topUp", bare(403), "SignedOut", signedOut);
        row("top-up: bare 404", "topUp", bare(404), "NotAvailable", notAvailable);
        row("top-up: 429", "topUp", json(429, QJsonObject()), "Failure", "Too many tries. Try again later.");
        // A 200 is not yet a payment: requires_action means that the user must confirm on a page,
        // so a missing address is a failure, and so is the ftp one in the next row.
        row("top-up: confirmation without address", "topUp", json(200, QJsonObject{{"status", "requires_action"}}), "Failure",
            "The card confirmation page didn't open. Try again.");
        row("top-up: confirmation at an ftp address", "topUp",
            json(200, QJsonObject{{"status", "requires_action"}, {"url", "ftp://x.example/y"}}), "Failure",
            "The card confirmation page didn't open. Try again.");
    }

    void rules()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // The answer has to be in place before run() sends the request that reads it.
        hub.setAnswer(route(operation), answer);
        const Thrown thrown = run(operation);
        // The kind is compared first, since QCOMPARE leaves the function on a mismatch and a wrong
        // kind says more than a wrong text.
        QCOMPARE(thrown.kind, kind);
        QCOMPARE(thrown.text, text);
    }

    // Covers the text returned when asking for a code succeeds, which rules() can't check because
    // it sees only errors for this operation.
    void emailCodeConfirmation_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty object") << json(200, QJsonObject())
                                      << "If that e-mail belongs to a congregation, a code is on its way.";
        // A message that isn't text is treated as absent, so true gives the same default sentence
        // as an empty object.
        QTest::newRow("message not a text")
            << json(200, QJsonObject{{"message", true}}) << "If that e-mail belongs to a congregation, a code is on its way.";
        // A 202 counts as success just as a 200 does, and the hub's text replaces the default.
        QTest::newRow("hub's message") << json(202, QJsonObject{{"message", "Sent."}}) << "Sent.";
    }

    void emailCodeConfirmation()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, text);
        hub.setAnswer(route(QStringLiteral("emailCode")), answer);
        // The macro declares confirmation and fills it with the value of the finished call.
        HUB_VALUE(confirmation, HubClient::emailCode(QStringLiteral("clerk@riverside.example")));
        QCOMPARE(confirmation, text);
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header; without it the class's meta-object code would not be compiled in.
VORLUNE_TEST_MAIN(HubStatusRulesTest)
#include "tst_hubstatusrules.moc"
