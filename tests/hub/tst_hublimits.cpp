// What the console takes in from the hub is bounded, whatever the hub sends: an answer past the
// size limit is refused as it arrives (also when its length is not announced, and when it never
// ends), an answer that trickles in fails at the whole request's deadline, a list past the entry
// limit makes the answer unreadable, and an unreadable success answer is a failure, never an
// empty record.

#include "HubTestSupport.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "base/InputLimits.h"
#include "base/TimeScale.h"
#include "hub/client/HubClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

namespace {
// These two texts are compared in full, so the tests can tell an answer that arrived but was
// rejected from one that never completed. Rewording either message in the client needs the same
// change here.
const QString unreadable = QStringLiteral("The server sent an answer Vorlune can't read. Try again later.");
const QString unreachable = QStringLiteral("Cannot reach 127.0.0.1. Is the internet connected?");

// A JSON object of exactly `size` bytes: the members given, then a "pad" text filling the rest.
QByteArray paddedObject(const QByteArray &members, qint64 size)
{
    // The comma goes in only when there are members, so empty members still give valid JSON.
    QByteArray object = "{" + members + (members.isEmpty() ? "" : ",") + "\"pad\":\"";
    // The 2 stands for the closing quote and brace. With the 15 bytes of "balance_usd":7 and a
    // size of 40, the opening part takes 24 bytes and the fill is 40 - 24 - 2 = 14. A fill of zero
    // is allowed; a negative one aborts the run, because the promised size could not be met.
    const qint64 fill = size - object.size() - 2;
    if (fill < 0)
        qFatal("paddedObject: too small");
    return object + QByteArray(fill, 'x') + "\"}";
}

// `count` copies of one entry.
QJsonArray entries(qsizetype count, const QJsonValue &entry)
{
    QJsonArray list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(entry);
    return list;
}

// Numbers each address, so no two entries are equal and the count read back is the same even for a
// reader that merges duplicates.
QJsonObject emails(qsizetype count)
{
    QJsonArray list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(QJsonObject{{"email", QStringLiteral("member%1@riverside.example").arg(i)}});
    return {{"emails", list}};
}

// Ids start at 1 while the names count from 0; each entry differs from the others in both.
QJsonObject devices(qsizetype count)
{
    QJsonArray list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(QJsonObject{{"id", i + 1}, {"name", QStringLiteral("Computer %1").arg(i)}});
    return {{"devices", list}};
}

// The operation that reads one route's answer, and how many entries of the list under test it kept.
using Operation = std::function<TaskOutcome<qsizetype>(const QString &token)>;

// Reduces a billing answer to its number of bundles so that it fits Operation. The task is taken
// by value, which keeps it alive in this coroutine's frame while it is suspended. If the awaited
// task throws, the exception passes through co_await and ends up in the outcome of whoever runs
// this one.
QCoro::Task<qsizetype> countOf(QCoro::Task<Hub::Billing> task)
{
    co_return (co_await std::move(task)).bundles.size();
}
}

// Lets QTest::addColumn and QFETCH carry a std::function in a data row. The macro has to stand at
// global scope, hence its place after the namespace closes.
Q_DECLARE_METATYPE(Operation)

class HubLimitsTest : public QObject {
    Q_OBJECT

    StandinHub hub;
    const QString token = StandinHub::seededToken();

    // A 200 answer whose body the hub is given as a JSON value. Tests that need exact bytes use
    // "body_file" or "body" instead.
    static QJsonObject ok(const QJsonValue &body) { return {{"status", 200}, {"json", body}}; }

private Q_SLOTS:
    // Runs once, before any row. The time scale and the started hub are shared by all tests in the
    // class.
    void initTestCase()
    {
        // The 30 s transfer time-out and the whole request's 60 s deadline keep the floor of limits on
        // another process, 20 s.
        TimeScale::setFactor(0.1);
        QVERIFY(hub.start());
    }

    // Qt Test calls this before every data row as well as every test, so an answer set by one row
    // can't leak into the next, even when that row stopped early at a failed check.
    void init()
    {
        hub.useAsHub();
        hub.clearAnswers();
        hub.clearRequests();
    }

    void oversizedAnswersAreRefused_data()
    {
        // The columns are checked against the type of each streamed value, so the limit is held as
        // a qint64 and limit + 1 stays one.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("readable");
        const qint64 limit = InputLimits::hubAnswerBytes;
        QTest::newRow("at the limit") << limit << false << true;
        QTest::newRow("one byte past the limit") << limit + 1 << false << false;
        QTest::newRow("at the limit, length not announced") << limit << true << true;
        QTest::newRow("one byte past, length not announced") << limit + 1 << true << false;
        QTest::newRow("far past the limit, length not announced") << 50 * limit << true << false;
    }

    void oversizedAnswersAreRefused()
    {
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(bool, readable);
        // One body serves both routes: it holds the figure billing reads and the slug the change
        // returns. As the padded object is valid JSON at any size, only its length can make it
        // unreadable.
        QVERIFY(hub.prepareBody(QStringLiteral("large.json"), paddedObject(R"("balance_usd":7,"slug":"large-answer")", size)));
        const QJsonObject answer{{"status", 200}, {"body_file", "large.json"}, {"chunked", chunked}};
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), answer);
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), answer);

        const TaskOutcome<Hub::Billing> billing = runTask(HubClient::billing(token));
        // Checked before the value or error is looked at, since a task that did not finish has
        // neither to offer.
        QVERIFY(billing.finished);
        const Thrown slug = thrownBy(HubClient::changeSlug(QStringLiteral("riverside"), token));
        if (readable) {
            QVERIFY(!billing.error);
            QCOMPARE(billing.value->balanceUSD, 7.0);
            // The kind "none" means that the call threw nothing.
            QCOMPARE(slug.kind, QStringLiteral("none"));
        } else {
            QCOMPARE(describe(billing.error).text, unreadable);
            QCOMPARE(slug.text, unreadable);
        }
        // The hub is asked again as usual afterwards.
        hub.clearAnswers();
        HUB_VALUE(again, HubClient::billing(token));
        // The padded body said 7, so 12.5 can only come from the hub's usual answer, and the
        // refusal left nothing behind that spoils the next request.
        QCOMPARE(again.balanceUSD, 12.5);
    }

    // A body that never ends is refused once the limit is read, long before any time-out.
    void endlessAnswerIsRefused()
    {
        // Spaces are legal before a JSON value, so nothing in this body is malformed as it
        // arrives. The refusal has to come from the amount read.
        QVERIFY(hub.prepareBody(QStringLiteral("piece.json"), QByteArray(64 * 1024, ' ')));
        hub.setAnswer(QStringLiteral("GET /api/vl/account"), {{"status", 200}, {"body_file", "piece.json"}, {"endless", true}});
        QElapsedTimer clock;
        clock.start();
        const Thrown thrown = thrownBy(HubClient::account(token));
        QCOMPARE(thrown.text, unreadable);
        // At a scale of 0.1 the 30 s would be 3 s, which the floor raises to 20 s. A refusal later
        // than that could have come from a time-out instead of the size limit.
        QVERIFY2(clock.elapsed() < TimeScale::peerLimit(std::chrono::seconds(30)).count(),
                 qPrintable(QString::number(clock.elapsed())));
    }

    // Data keeps coming more often than the transfer time-out, yet the whole answer takes longer
    // than the request's deadline: the request fails as unreachable when the deadline passes.
    void tricklingAnswerFailsAtTheDeadline()
    {
        // 30 s of trickle, a byte every 0.25 s: longer than the deadline, which keeps the floor of
        // limits on another process at this time scale.
        const QByteArray body = paddedObject(R"("balance_usd":7)", 120);
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"),
                      {{"status", 200},
                       {"body", QString::fromLatin1(body)},
                       {"content_type", "application/json"},
                       {"trickle", QJsonObject{{"bytes", 1}, {"every", 0.25}}}});
        // The clock starts before the request, so the time measured can't come out shorter than
        // the request itself took.
        QElapsedTimer clock;
        clock.start();
        const Thrown thrown = thrownBy(HubClient::billing(token));
        QCOMPARE(thrown.kind, QStringLiteral("Failure"));
        // The body is well-formed and small, so the text must be the one for a lost connection and
        // not the one for an unreadable answer.
        QCOMPARE(thrown.text, unreachable);
        // A lower bound: an earlier failure would mean something other than the whole request's
        // deadline ended it. The 60 s scale to 6 s and are raised to the 20 s floor, while the
        // trickle needs 120 × 0.25 = 30 s.
        QVERIFY2(clock.elapsed() >= TimeScale::peerLimit(std::chrono::seconds(60)).count(),
                 qPrintable(QString::number(clock.elapsed())));
    }

    // The same trickle, finished within the deadline, is read.
    void slowAnswerWithinTheDeadlineIsRead()
    {
        // 40 bytes sent 10 at a time make four pieces, about one second in all, far inside the 20
        // s deadline.
        const QByteArray body = paddedObject(R"("balance_usd":7)", 40);
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"),
                      {{"status", 200},
                       {"body", QString::fromLatin1(body)},
                       {"content_type", "application/json"},
                       {"trickle", QJsonObject{{"bytes", 10}, {"every", 0.25}}}});
        HUB_VALUE(billing, HubClient::billing(token));
        QCOMPARE(billing.balanceUSD, 7.0);
    }

    // Each row pairs an answer at the limit with one past it, and an operation that counts the
    // entries of the list under test. The operation hides which client call and record are
    // involved, so one test body covers all lists.
    void listEntriesAreBounded_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QJsonObject>("atTheLimit");
        QTest::addColumn<QJsonObject>("pastTheLimit");
        QTest::addColumn<Operation>("operation");
        const qsizetype limit = InputLimits::hubListEntries;
        const QJsonObject bundle{{"usd", 10}, {"hours", 2}};
        const QJsonObject meeting{{"started_at", 1700000000}, {"language_hours", 1}};
        const QJsonObject charge{{"kind", "top_up"}, {"at", 1700000000}, {"amount_usd", 10}};
        // Places the long list inside a single meeting, so the list of meetings itself stays at
        // one entry and can't be what triggers the refusal. The lambda refers to the local meeting
        // and is used only while the rows are being built.
        const auto meetingWith = [&meeting](qsizetype languages) {
            QJsonObject row = meeting;
            row.insert("languages", entries(languages, "es"));
            return QJsonObject{{"meetings", QJsonArray{row}}};
        };
        const Operation bundles = [](const QString &token) { return runTask(countOf(HubClient::billing(token))); };
        // Builds an Operation from a counting function. The count is captured by copy because the
        // Operation is stored in the test table and called after this function has returned.
        const auto account = [](std::function<qsizetype(const Hub::Account &)> count) {
            return Operation([count](const QString &token) {
                auto outcome = runTask(HubClient::account(token));
                // The count is taken only when there is a value; the error is passed on unchanged
                // so that the test can check its kind and text.
                return TaskOutcome<qsizetype>{
                    outcome.finished, outcome.value ? std::optional(count(*outcome.value)) : std::nullopt, outcome.error};
            });
        };
        const auto usage = [](std::function<qsizetype(const Hub::Usage &)> count) {
            return Operation([count](const QString &token) {
                auto outcome = runTask(HubClient::usage(token));
                return TaskOutcome<qsizetype>{
                    outcome.finished, outcome.value ? std::optional(count(*outcome.value)) : std::nullopt, outcome.error};
            });
        };
        QTest::newRow("bundles") << "GET /api/vl/billing" << QJsonObject{{"bundles", entries(limit, bundle)}}
                                 << QJsonObject{{"bundles", entries(limit + 1, bundle)}} << bundles;
        // Counted through the bundles as well: an answer that has only amounts is expected to give
        // one bundle per amount, even though all the amounts are equal.
        QTest::newRow("bundle amounts") << "GET /api/vl/billing" << QJsonObject{{"buy_usd", entries(limit, 10)}}
                                        << QJsonObject{{"buy_usd", entries(100000, 10)}} << bundles;
        QTest::newRow("e-mail addresses") << "GET /api/vl/account" << emails(limit) << emails(100000)
                                          << account([](const Hub::Account &a) { return a.emails.size(); });
        QTest::newRow("computers") << "GET /api/vl/account" << devices(limit) << devices(limit + 1)
                                   << account([](const Hub::Account &a) { return a.devices.size(); });
        // value(0) gives a default meeting when the list is empty, so a lost meeting shows up as a
        // count of 0 in the comparison instead of an access out of range. The same language is
        // repeated throughout, so duplicates must be kept.
        QTest::newRow("a meeting's languages")
            << "GET /api/vl/usage" << meetingWith(limit) << meetingWith(limit + 1)
            << usage([](const Hub::Usage &u) { return u.meetings.value(0).languages.size(); });
    }

    void listEntriesAreBounded()
    {
        QFETCH(QString, route);
        QFETCH(QJsonObject, atTheLimit);
        QFETCH(QJsonObject, pastTheLimit);
        QFETCH(Operation, operation);

        hub.setAnswer(route, ok(atTheLimit));
        const TaskOutcome<qsizetype> whole = operation(token);
        QVERIFY(whole.finished);
        // Reports the client's own message and stops here, before the value, which would be empty,
        // is dereferenced.
        if (whole.error)
            QFAIL(qPrintable(describe(whole.error).text));
        // Exactly the limit: the list is neither refused nor shortened.
        QCOMPARE(*whole.value, InputLimits::hubListEntries);

        // Replaces the answer on the same route, so the two runs differ only in the length of the
        // list.
        hub.setAnswer(route, ok(pastTheLimit));
        const TaskOutcome<qsizetype> refused = operation(token);
        QVERIFY(refused.finished);
        // No shortened list may be handed out along with the error.
        QVERIFY(!refused.value);
        QCOMPARE(describe(refused.error).kind, QStringLiteral("Failure"));
        QCOMPARE(describe(refused.error).text, unreadable);
    }

    // A history grows with the congregation's age: past the limit it keeps the rows the hub lists
    // first, in the hub's order, instead of refusing the whole answer.
    void historyKeepsItsFirstRows_data()
    {
        // The literal counts are cast to qsizetype because a plain int would not match the
        // column's type.
        QTest::addColumn<qsizetype>("meetings");
        QTest::addColumn<qsizetype>("charges");
        const qsizetype limit = InputLimits::hubListEntries;
        QTest::newRow("both at the limit") << limit << limit;
        // Only the meetings are over the limit here, so the three payments must all survive the
        // cut in the other list.
        QTest::newRow("meetings one past") << limit + 1 << qsizetype(3);
        QTest::newRow("payments far past") << qsizetype(0) << qsizetype(5000);
    }

    void historyKeepsItsFirstRows()
    {
        QFETCH(qsizetype, meetings);
        QFETCH(qsizetype, charges);
        QJsonArray meetingRows;
        // Each row carries its index in its data: the start goes back an hour per row, so row 2 is
        // 1700000000 - 7200 = 1699992800. Payments do the same and also count their amounts up
        // from 1.
        for (qsizetype i = 0; i < meetings; ++i)
            meetingRows.append(QJsonObject{{"started_at", 1700000000 - i * 3600}, {"language_hours", 1}});
        QJsonArray chargeRows;
        for (qsizetype i = 0; i < charges; ++i)
            chargeRows.append(QJsonObject{{"kind", "top_up"}, {"at", 1700000000 - i * 3600}, {"amount_usd", double(i + 1)}});
        hub.setAnswer("GET /api/vl/usage", ok(QJsonObject{{"meetings", meetingRows}, {"charges", chargeRows}}));

        HUB_VALUE(usage, HubClient::usage(token));
        QCOMPARE(usage.meetings.size(), std::min(meetings, InputLimits::hubListEntries));
        QCOMPARE(usage.charges.size(), std::min(charges, InputLimits::hubListEntries));
        // Comparing by index shows both that the order is kept and that the rows dropped were the
        // last ones. Had the first row been cut, row 0 would already be an hour off.
        for (qsizetype i = 0; i < usage.meetings.size(); ++i)
            QCOMPARE(usage.meetings[i].startedAt.toSecsSinceEpoch(), 1700000000 - i * 3600);
        for (qsizetype i = 0; i < usage.charges.size(); ++i)
            QCOMPARE(usage.charges[i].amountUSD, double(i + 1));
    }

    void unreadableSuccessIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("an HTML page") << QByteArray("<html><body>ok</body></html>");
        QTest::newRow("no body") << QByteArray();
        // This row and the next two are valid JSON but not an object, so parsing without an error
        // is not enough to count as readable.
        QTest::newRow("a JSON list") << QByteArray("[1, 2]");
        QTest::newRow("a JSON text") << QByteArray(R"("credits")");
        QTest::newRow("JSON null") << QByteArray("null");
        // The members are complete and only the closing brace is absent; what could be read up to
        // there must not be used.
        QTest::newRow("an object cut short") << QByteArray(R"({"billing": "credits", "balance_usd": 3)");
        QTest::newRow("an object, then more") << QByteArray(R"({"billing": "credits"} {"billing": "own_key"})");
        // A 1 followed by 309 zeros is 1e309, while the largest double is about 1.8e308.
        QTest::newRow("a figure past what a number holds") << "{\"balance_usd\": 1" + QByteArray(309, '0') + "}";
        // The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte character but is
        // followed by a quote. The JSON around them is well-formed, so only the encoding is at
        // fault.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"billing\": \"cred\xff\xfeits\", \"emails\": [], \"slug\": \"a\xc3\"}");
    }

    // Billing, history, account and the slug change alike: a failure the operator sees, with its
    // outcome unknown, never a record of defaults.
    void unreadableSuccessIsAFailure()
    {
        QFETCH(QByteArray, body);
        // Served from a file so that the bytes reach the client as they are; a text inside the
        // JSON answer could not hold the invalid UTF-8.
        QVERIFY(hub.prepareBody(QStringLiteral("answer.json"), body));
        const QJsonObject answer{{"status", 200}, {"body_file", "answer.json"}};
        for (const char *route :
             {"GET /api/vl/billing", "GET /api/vl/usage", "GET /api/vl/account", "POST /api/vl/emails", "POST /api/vl/slug"})
            hub.setAnswer(QString::fromLatin1(route), answer);

        // All five calls run before any is judged, and the name stored beside each result goes
        // into the failure message, since the loop checks them with one shared line.
        const QList<std::pair<const char *, Thrown>> outcomes{
            {"billing", thrownBy(HubClient::billing(token))},
            {"usage", thrownBy(HubClient::usage(token))},
            {"account", thrownBy(HubClient::account(token))},
            {"add e-mail", thrownBy(HubClient::addEmail(QStringLiteral("new@riverside.example"), false, token))},
            {"slug", thrownBy(HubClient::changeSlug(QStringLiteral("riverside"), token))},
        };
        for (const auto &[operation, thrown] : outcomes) {
            QVERIFY2(thrown.kind == QStringLiteral("Failure") && thrown.text == unreadable,
                     qPrintable(QStringLiteral("%1: %2 %3").arg(QLatin1String(operation), thrown.kind, thrown.text)));
        }
        // Thrown is only compared by kind and text here, so billing is asked once more to get at
        // the exception object itself. The loop above has already established that this answer
        // makes the call throw.
        const TaskOutcome<Hub::Billing> billing = runTask(HubClient::billing(token));
        try {
            std::rethrow_exception(billing.error);
        } catch (const HubClient::Failure &failure) {
            QVERIFY(failure.outcomeUnknown());
        }
    }

    // The error answers keep their texts; an error answer's body that is not readable gives the status.
    void errorAnswersStayAsTheyWere_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("500 with an HTML page")
            << QJsonObject{{"status", 500}, {"body", "<html>oops</html>"}, {"content_type", "text/html"}} << "Failure"
            << "Server error 500.";
        // The detail list has one entry too many, so its messages can't be used and the text falls
        // back to the bare status.
        QTest::newRow("422 with a list past the limit")
            << QJsonObject{{"status", 422},
                           {"json",
                            QJsonObject{{"detail",
                                         entries(InputLimits::hubListEntries + 1,
                                                 QJsonObject{{"loc", QJsonArray{"body", "slug"}}, {"msg", "bad"}})}}}}
            << "Failure"
            << "Server error 422.";
        // A 403 has its own kind and text, which don't depend on a body being there.
        QTest::newRow("403 without a body") << QJsonObject{{"status", 403}} << "SignedOut"
                                            << "This Mac was disconnected from the congregation.";
    }

    void errorAnswersStayAsTheyWere()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), answer);
        const Thrown thrown = thrownBy(HubClient::changeSlug(QStringLiteral("riverside"), token));
        QCOMPARE(thrown.kind, kind);
        QCOMPARE(thrown.text, text);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its generated moc code has to be
// included here, after the definition.
VORLUNE_TEST_MAIN(HubLimitsTest)
#include "tst_hublimits.moc"
