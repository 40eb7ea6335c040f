#include "HubTestSupport.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "base/Clock.h"
#include "hub/client/HubClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

// Account, e-mail, device, sign-in, slug and log-upload operations against the stand-in hub.
class HubAccountTest : public QObject {
    Q_OBJECT

    StandinHub hub;
    // Passed to the calls that need a signed-in device. The sign-in test uses the token it has
    // just been given instead, to show that the new one works.
    const QString token = StandinHub::seededToken();

    // Wraps a body in the form setAnswer() takes: ok({"slug": 42}) becomes {"status": 200, "json":
    // {"slug": 42}}.
    static QJsonObject ok(const QJsonValue &body) { return {{"status", 200}, {"json", body}}; }

    // The number identifies the line in the cap tests. The size has to leave room for the line
    // without its padding, which is 16 bytes for a one-digit number and 19 for a four-digit one.
    static QJsonObject line(qsizetype bytes, int number = 0)
    {
        // {"n":N,"msg":"xxx"} written compactly, padded to the wanted size (without the newline the cap adds).
        QJsonObject object{{"n", number}, {"msg", QString()}};
        // Measured rather than assumed, because the digits of the number count too. The padding is
        // plain ASCII that JSON does not escape, so each x adds exactly one byte.
        const qsizetype bare = QJsonDocument(object).toJson(QJsonDocument::Compact).size();
        // Replaces the empty text put in above. A size below the bare one gives a negative count,
        // which QString takes as an empty text: line(10, 1) comes out at 16 bytes.
        object.insert("msg", QString(bytes - bare, u'x'));
        return object;
    }

    // The body of the latest log upload. With no upload recorded it is an empty object, so a test
    // fails on its comparisons instead of reading the last element of an empty list.
    QJsonObject sentLogs() const
    {
        const auto sent = hub.requests(QStringLiteral("POST /api/vl/logs"));
        return sent.isEmpty() ? QJsonObject() : sent.last().json.toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(hub.start());
        hub.useAsHub();
    }

    // Runs before each test function and each data row. A planted answer therefore does not reach
    // the next row, and requests(...)[0] is the first request of the current test.
    void init()
    {
        hub.clearAnswers();
        hub.clearRequests();
    }

    // Also runs after a failed test, so the wall clock that pairingCodeExpiry() sets back by an
    // hour does not stay shifted for the tests after it.
    void cleanup() { Clock::reset(); }

    // One answer mixes good entries with malformed ones. An entry without a usable e-mail or id is
    // dropped, while a bad value in a less important field costs that field alone.
    void accountIsReadLeniently()
    {
        hub.setAnswer(
            QStringLiteral("GET /api/vl/account"),
            ok(QJsonObject{
                {"emails",
                 QJsonArray{QJsonObject{{"email", "first@x.org"}}, QJsonObject{{"email", "second@x.org"}, {"main", true}},
                            QJsonObject{{"main", true}}, QJsonObject{{"email", 5}, {"main", true}}}},
                {"devices",
                 QJsonArray{QJsonObject{{"id", 7},
                                        {"name", "Hall"},
                                        {"created_at", 1700000000.5},
                                        {"last_seen", 1700000100},
                                        {"app_version", "1.2"},
                                        {"this", true}},
                            QJsonObject{{"id", "8"}}, QJsonObject{{"id", 9.5}},
                            QJsonObject{{"id", 10.0}, {"created_at", "2024-01-01"}, {"name", 3}, {"this", 1}},
                            // Dates outside 1970 to 9999 mean nothing, as a text would.
                            QJsonObject{{"id", 11}, {"created_at", -5}, {"last_seen", 1e13}},
                            QJsonObject{{"id", 12}, {"created_at", 0}, {"last_seen", 253402300799.0}}}},
            }));
        // HUB_VALUE declares the variable and leaves the test function when the task failed or did
        // not end, so the lines below can count on a value.
        HUB_VALUE(account, HubClient::account(token));
        // The marked entry wins though it is second in the list. The two later entries are marked
        // as well but hold no e-mail text, so they do not count.
        QCOMPARE(account.mainEmail, QStringLiteral("second@x.org"));
        QCOMPARE(account.emails, (QList<Hub::Email>{{"first@x.org", false}, {"second@x.org", true}}));
        // Four of the six remain: the id given as the text "8" and the fractional 9.5 are dropped,
        // while 10.0 is a whole number and stays.
        QCOMPARE(account.devices.size(), 4);
        const Hub::Device &hall = account.devices[0];
        QCOMPARE(hall.id, 7);
        QCOMPARE(hall.name, QStringLiteral("Hall"));
        // Times arrive as seconds and may have a fraction: 1700000000.5 keeps its half second as
        // 500 ms.
        QCOMPARE(hall.createdAt->toMSecsSinceEpoch(), 1700000000500);
        QCOMPARE(hall.lastSeen->toMSecsSinceEpoch(), 1700000100000);
        QCOMPARE(hall.appVersion, QStringLiteral("1.2"));
        QVERIFY(hall.thisDevice);
        // Id 10 moves up to index 1 because the two entries before it were dropped. Its name 3
        // gives the default name, its text date gives no date, and "this": 1 is not taken for
        // true.
        const Hub::Device &unnamed = account.devices[1];
        QCOMPARE(unnamed.id, 10);
        QCOMPARE(unnamed.name, QStringLiteral("Mac"));
        QVERIFY(!unnamed.createdAt);
        QVERIFY(!unnamed.lastSeen);
        QVERIFY(unnamed.appVersion.isEmpty());
        QVERIFY(!unnamed.thisDevice);
        // Id 11: -5 lies before 1970 and 1e13 seconds far beyond the year 9999. The device stays,
        // without dates.
        QVERIFY(!account.devices[2].createdAt);
        QVERIFY(!account.devices[2].lastSeen);
        // Id 12: both ends of the range still count, 0 being the first second of 1970 and
        // 253402300799 the last second of 9999.
        QCOMPARE(account.devices[3].createdAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        QCOMPARE(account.devices[3].lastSeen, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    }

    // A text in main_email decides; failing that, the entry marked "main" in the list; failing
    // both, the result is empty.
    void mainEmail_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("mainEmail");
        QTest::newRow("none marked") << QJsonObject{{"emails", QJsonArray{QJsonObject{{"email", "a@x.org"}}}}} << "";
        QTest::newRow("main_email wins")
            << QJsonObject{{"main_email", "c@x.org"}, {"emails", QJsonArray{QJsonObject{{"email", "a@x.org"}, {"main", true}}}}}
            << "c@x.org";
        QTest::newRow("empty main_email is kept")
            << QJsonObject{{"main_email", ""}, {"emails", QJsonArray{QJsonObject{{"email", "a@x.org"}, {"main", true}}}}} << "";
        // A number is treated like a missing field, so the marked entry decides.
        QTest::newRow("main_email not a text")
            << QJsonObject{{"main_email", 1}, {"emails", QJsonArray{QJsonObject{{"email", "a@x.org"}, {"main", true}}}}}
            << "a@x.org";
        // One element that is not an object voids the whole list, although a marked entry stands
        // before it. An object without a usable e-mail, as in accountIsReadLeniently(), is merely
        // skipped.
        QTest::newRow("list with a non-object")
            << QJsonObject{{"emails", QJsonArray{QJsonObject{{"email", "a@x.org"}, {"main", true}}, "b@x.org"}}} << "";
    }

    void mainEmail()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, mainEmail);
        hub.setAnswer(QStringLiteral("GET /api/vl/account"), ok(answer));
        HUB_VALUE(account, HubClient::account(token));
        QCOMPARE(account.mainEmail, mainEmail);
    }

    // The steps build on each other: adding gives three addresses, the added one becomes the main
    // one, and removing the clerk leaves two. Each call returns the account as it is after the
    // change.
    void emailsAndDevicesChange()
    {
        HUB_VALUE(added, HubClient::addEmail(QStringLiteral("pianist@riverside.example"), false, token));
        QCOMPARE(added.emails.size(), 3);
        // Compared as an object, so the order of the keys does not matter. "main" has to be sent
        // even when it is false.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/emails"))[0].json.toObject(),
                 (QJsonObject{{"email", "pianist@riverside.example"}, {"main", false}}));
        HUB_VALUE(moved, HubClient::setMainEmail(QStringLiteral("pianist@riverside.example"), token));
        QCOMPARE(moved.mainEmail, QStringLiteral("pianist@riverside.example"));
        HUB_VALUE(removed, HubClient::removeEmail(QStringLiteral("clerk@riverside.example"), token));
        // contains() compares the mark as well as the address, so this alone would not notice the
        // clerk's entry if it were still marked as main. The count below covers that case.
        QVERIFY(!removed.emails.contains(Hub::Email{"clerk@riverside.example", false}));
        QCOMPARE(removed.emails.size(), 2);

        // Had the call succeeded, thrownBy() would give an empty text, so comparing the text also
        // proves that the address was refused.
        const Thrown refused = thrownBy(HubClient::addEmail(QStringLiteral("not an address"), false, token));
        QCOMPARE(refused.text, QStringLiteral("That doesn't look like an e-mail address."));

        HUB_VALUE(before, HubClient::account(token));
        // The token in use belongs to device 1. Revoking device 2 below therefore leaves this test
        // signed in.
        QVERIFY(
            std::any_of(before.devices.begin(), before.devices.end(), [](const auto &d) { return d.id == 1 && d.thisDevice; }));
        HUB_VALUE(after, HubClient::revokeDevice(2, token));
        QVERIFY(std::none_of(after.devices.begin(), after.devices.end(), [](const auto &d) { return d.id == 2; }));
        // Compared byte for byte: the id goes out as a JSON number and nothing else is in the
        // body.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/devices/revoke"))[0].body, QByteArray(R"({"id":2})"));
        // The revoked computer is now signed out.
        QCOMPARE(thrownBy(HubClient::account(QStringLiteral("standin-library-token"))).kind, QStringLiteral("SignedOut"));
    }

    void signInWithAnEmailedCode()
    {
        HUB_VALUE(confirmation, HubClient::emailCode(QStringLiteral("music@riverside.example")));
        QCOMPARE(confirmation, QStringLiteral("If that e-mail belongs to a congregation, a code is on its way."));
        const QString code = hub.mailedCode(QStringLiteral("music@riverside.example"));
        // Eight characters and the dash, as in ABCD-EFGH.
        QCOMPARE(code.size(), 9);
        HUB_VALUE(joined, HubClient::pair(code, QStringLiteral("Chapel laptop")));
        QVERIFY(!joined.token.isEmpty());
        QCOMPARE(joined.slug, QStringLiteral("riverside"));
        QCOMPARE(joined.name, QStringLiteral("Riverside"));
        QCOMPARE(joined.church, QStringLiteral("Riverside Community Church"));
        QCOMPARE(joined.billing, Hub::BillingMode::credits);
        QCOMPARE(joined.unitType, QStringLiteral("ward"));
        QCOMPARE(joined.stake, QStringLiteral("Hillview"));
        QCOMPARE(joined.address, QStringLiteral("12 Mill Road, Springfield"));
        // Asked with the new token, so the device marked as this one has to be the laptop just
        // paired, under the name given to pair().
        HUB_VALUE(account, HubClient::account(joined.token));
        QVERIFY(std::any_of(account.devices.begin(), account.devices.end(),
                            [](const auto &d) { return d.name == u"Chapel laptop" && d.thisDevice; }));
        // Codes work once.
        QCOMPARE(thrownBy(HubClient::pair(code, QStringLiteral("Again"))).text,
                 QStringLiteral("That code is wrong or has expired. Ask for a new one: codes work once, for 15 minutes."));
    }

    // A signed-in device asks for the code and a new one uses it up. The code goes through
    // Hub::pairingFormat() in between: "abcdefgh" has to become "ABCD-EFGH" again.
    void signInWithAPairingCode()
    {
        // The expiry is set somewhere between this reading and the one after the call. The check
        // allows a second either way around the 900 seconds.
        const Clock::Steady::time_point before = Clock::steady();
        HUB_VALUE(pairing, HubClient::pairingCode(token));
        QVERIFY(pairing.expires >= before + 899s && pairing.expires <= Clock::steady() + 901s);
        // Typed in lower case without the dash, then formatted as the sign-in field does.
        const QString typed = pairing.code.toLower().remove(u'-');
        HUB_VALUE(joined, HubClient::pair(Hub::pairingFormat(typed), QStringLiteral("Hall")));
        QVERIFY(!joined.token.isEmpty());
    }

    // The lifetime is counted on the monotonic clock from the answer's arrival.
    void pairingCodeExpiry_data()
    {
        // The second column is the lifetime expected, not the one sent. A number of up to a day is
        // used as it is; a missing, non-numeric or far-off one gives 900 seconds.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<double>("seconds");
        QTest::newRow("absent") << QJsonObject{{"code", "ABCD-EFGH"}} << 900.0;
        QTest::newRow("600") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", 600}} << 600.0;
        QTest::newRow("fraction") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", 60.5}} << 60.5;
        QTest::newRow("text") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", "600"}} << 900.0;
        // A slightly negative lifetime is kept, so the code counts as expired 30 seconds before it
        // arrived.
        QTest::newRow("negative") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", -30}} << -30.0;
        // The limit itself is still accepted; one second more falls back to 900.
        QTest::newRow("a day") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", 86400}} << 86400.0;
        QTest::newRow("past a day") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", 86401}} << 900.0;
        // In nanoseconds this would be 1e22, while a 64-bit count ends near 9.2e18. Falling back
        // keeps such a figure out of the clock arithmetic.
        QTest::newRow("thousands of years") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", 1e13}} << 900.0;
        QTest::newRow("far behind") << QJsonObject{{"code", "ABCD-EFGH"}, {"expires_in", -1e300}} << 900.0;
    }

    // The answer arrives between the two clock readings, so the expiry has to lie between the same
    // readings plus the lifetime. That makes the check exact, with no allowance for a slow
    // machine.
    void pairingCodeExpiry()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(double, seconds);
        hub.setAnswer(QStringLiteral("POST /api/vl/pairing-code"), ok(answer));
        // A wall clock set back while the request runs changes nothing.
        Clock::shiftWall(-1h);
        const Clock::Steady::time_point before = Clock::steady();
        HUB_VALUE(pairing, HubClient::pairingCode(token));
        const Clock::Steady::time_point after = Clock::steady();
        // A duration in floating-point seconds does not convert to the clock's whole ticks by
        // itself. The cast keeps the half second of 60.5.
        const auto lifetime = std::chrono::duration_cast<Clock::Steady::duration>(std::chrono::duration<double>(seconds));
        QCOMPARE(pairing.code, QStringLiteral("ABCD-EFGH"));
        QVERIFY(pairing.expires >= before + lifetime);
        QVERIFY(pairing.expires <= after + lifetime);
    }

    // A nearly empty answer is enough to sign in. "congregation" does not fill the name, which
    // stays empty, and a billing mode that is not a text counts as credits.
    void joinedDefaults()
    {
        hub.setAnswer(QStringLiteral("POST /api/vl/pair"),
                      ok(QJsonObject{{"device_token", "t0k"}, {"congregation", "Riverside"}, {"billing", 1}}));
        HUB_VALUE(joined, HubClient::pair(QStringLiteral("ABCD-EFGH"), QStringLiteral("Hall")));
        QCOMPARE(joined.token, QStringLiteral("t0k"));
        QCOMPARE(joined.billing, Hub::BillingMode::credits);
        QVERIFY(joined.slug.isEmpty() && joined.name.isEmpty() && joined.church.isEmpty() && joined.unitType.isEmpty()
                && joined.stake.isEmpty() && joined.address.isEmpty());
    }

    // The text is upper-cased, reduced to A-Z and 0-9 and cut to eight characters. The dash
    // appears once there is a fifth.
    void pairingFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("space") << "abcd efgh"
                               << "ABCD-EFGH";
        // A typed dash is dropped like other punctuation, so one in the wrong place does not
        // survive.
        QTest::newRow("dash early") << "ab-c"
                                    << "ABC";
        QTest::newRow("four") << "abcd"
                              << "ABCD";
        QTest::newRow("five") << "abcde"
                              << "ABCD-E";
        // The first eight characters count and "ij" is lost.
        QTest::newRow("too long") << "abcdefghij"
                                  << "ABCD-EFGH";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("already formatted") << "ABCD-EFGH"
                                           << "ABCD-EFGH";
        QTest::newRow("digits") << "1234 5678 9"
                                << "1234-5678";
        // Upper-casing has to come before the filter: it turns the sharp s into SS, whereas
        // filtering first would drop it and give STRA-E.
        QTest::newRow("sharp s becomes SS") << QString::fromUtf8("stra\xc3\x9f"
                                                                 "e")
                                            << "STRA-SSE";
        QTest::newRow("accents dropped") << QString::fromUtf8("\xc3\xa9t\xc3\xa9 42") << "T42";
        QTest::newRow("full-width letters dropped") << QString::fromUtf8("\xef\xbd\x81\xef\xbd\x82"
                                                                         "cd")
                                                    << "CD";
        // Only the eight letters remain of the pasted text, and the dash is put in afresh.
        QTest::newRow("pasted with punctuation") << " [ab.cd/ef:gh] "
                                                 << "ABCD-EFGH";
    }

    // Formatting a formatted code must change nothing, so a field can format its text again after
    // each edit.
    void pairingFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(Hub::pairingFormat(typed), shown);
        QCOMPARE(Hub::pairingFormat(shown), shown);
    }

    // The cursor stays after the same characters of the code when the typed text is formatted.
    void pairingCursor_data()
    {
        // Both positions count the characters before the cursor, first in the typed text and then
        // in the formatted one.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("shownAt");
        // Five code characters stand before the cursor and the new dash adds one: ABCD-E, position
        // 6.
        QTest::newRow("typing at the end") << "abcde" << 5 << 6;
        // No dash yet after four characters, so the cursor does not move.
        QTest::newRow("fourth typed") << "abcd" << 4 << 4;
        QTest::newRow("inserted before the dash") << "ABXCD-EFG" << 3 << 3;
        // A, B, C, D and X are five code characters, plus the dash: 6.
        QTest::newRow("inserted after the dash") << "ABCD-XEFG" << 6 << 6;
        QTest::newRow("deleted mid-code") << "ACD-EFGH" << 1 << 1;
        QTest::newRow("deleted before the dash") << "ABC-EFGH" << 3 << 3;
        QTest::newRow("lower case fixed in the second half") << "ABCD-EfGH" << 7 << 7;
        // The space before the cursor vanishes, so of three characters two remain.
        QTest::newRow("a space typed mid-code") << "AB CD-EFGH" << 3 << 2;
        // All 15 characters lie before the cursor. Eight of them belong to the code, and the dash
        // makes 9.
        QTest::newRow("pasted over the whole") << " [ab.cd/ef:gh] " << 15 << 9;
        QTest::newRow("at the start") << "xABCD-EFG" << 1 << 1;
        // The cursor stands after the sharp s. Before it are now STRASS, six characters, and the
        // dash: 7.
        QTest::newRow("sharp s is two characters") << QString::fromUtf8("stra\xc3\x9f"
                                                                        "ex")
                                                   << 5 << 7;
    }
    void pairingCursor()
    {
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(int, shownAt);
        QCOMPARE(Hub::pairingCursor(typed, cursor), shownAt);
    }

    // The address comes back in lower case and is stored that way. A reserved name such as "admin"
    // is refused with the same text as a taken one.
    void slug()
    {
        HUB_VALUE(kept, HubClient::changeSlug(QStringLiteral("Riverside-Two"), token));
        QCOMPARE(kept, QStringLiteral("riverside-two"));
        QCOMPARE(hub.state().value("slug").toString(), QStringLiteral("riverside-two"));
        QCOMPARE(thrownBy(HubClient::changeSlug(QStringLiteral("admin"), token)).text,
                 QStringLiteral("That address is taken. Try another one."));
        // When the answer holds no usable slug, the one asked for is returned.
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), ok(QJsonObject{{"slug", 42}}));
        HUB_VALUE(sent, HubClient::changeSlug(QStringLiteral("chosen"), token));
        QCOMPARE(sent, QStringLiteral("chosen"));
    }

    // The facts travel as one more log line after the others, so two lines become three.
    void logUploadBody()
    {
        const QList<QJsonObject> lines{line(40, 1), line(40, 2)};
        const QDateTime before = QDateTime::currentDateTimeUtc();
        HUB_VALUE(reference, HubClient::sendLogs(lines, QStringLiteral("Vorlune 0.1.0 · engine running"), QString(), token));
        QVERIFY(reference >= 1001);
        const QJsonObject body = sentLogs();
        QCOMPARE(body.value("kind").toString(), QStringLiteral("manual"));
        // An empty note is sent as an empty text. A missing key would read as undefined and fail
        // here.
        QCOMPARE(body.value("note"), QJsonValue(QString()));
        const QJsonArray sent = body.value("lines").toArray();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].toObject(), lines[0]);
        QCOMPARE(sent[1].toObject(), lines[1]);
        const QJsonObject facts = sent[2].toObject();
        // QJsonObject lists its keys in alphabetical order; the comparison also rules out extra
        // fields.
        QCOMPARE(facts.keys(), (QStringList{"lvl", "msg", "src", "t"}));
        QCOMPARE(facts.value("lvl").toString(), QStringLiteral("INFO"));
        QCOMPARE(facts.value("src").toString(), QStringLiteral("app"));
        QCOMPARE(facts.value("msg").toString(), QStringLiteral("Vorlune 0.1.0 · engine running"));
        // Seconds since 1970, with a second's allowance on either side of the upload.
        const double t = facts.value("t").toDouble();
        QVERIFY(t >= before.toMSecsSinceEpoch() / 1000.0 - 1 && t <= QDateTime::currentMSecsSinceEpoch() / 1000.0 + 1);
    }

    // Two caps apply: 4,000 lines including the facts, and 900,000 bytes for the lines without
    // them. Lines are taken from the newest backwards and sent oldest first.
    void logCaps_data()
    {
        QTest::addColumn<QList<QJsonObject>>("lines");
        QTest::addColumn<QList<int>>("kept"); // the "n" of the kept lines, oldest first
        QList<QJsonObject> many;
        QList<int> newest;
        // At 31 bytes each, 3,999 lines come to 123,969 bytes, so here the number of lines decides
        // and not their size.
        for (int n = 0; n < 10000; ++n)
            many.append(line(30, n));
        // 6001 to 9999 are 3,999 numbers; the facts take the last place.
        for (int n = 6001; n < 10000; ++n)
            newest.append(n);
        QTest::newRow("10,000 small lines keep the newest 3,999") << many << newest;
        // With its extra byte the newest line needs 900,001, so it is left out, and the small
        // older one with it.
        QTest::newRow("newest alone over the byte cap") << QList<QJsonObject>{line(10, 1), line(900000, 2)} << QList<int>{};
        // Each line counts its compact size plus one.
        QTest::newRow("exactly 900,000 bytes") << QList<QJsonObject>{line(449999, 1), line(449999, 2)} << QList<int>{1, 2};
        // 450,001 and 450,000 make 900,001, so the older line goes.
        QTest::newRow("one byte over") << QList<QJsonObject>{line(450000, 1), line(449999, 2)} << QList<int>{2};
        QTest::newRow("walk stops at the first line that does not fit")
            << QList<QJsonObject>{line(20, 1), line(899990, 2), line(20, 3)} << QList<int>{3};
    }

    void logCaps()
    {
        QFETCH(QList<QJsonObject>, lines);
        QFETCH(QList<int>, kept);
        HUB_VALUE(reference, HubClient::sendLogs(lines, QStringLiteral("facts"), QStringLiteral("note"), token));
        Q_UNUSED(reference);
        const QJsonArray sent = sentLogs().value("lines").toArray();
        // One more than the kept lines, for the facts. They are sent even when no line was kept.
        QCOMPARE(sent.size(), kept.size() + 1);
        QList<int> numbers;
        // Leaves out the last element, the facts, which have no "n".
        for (qsizetype i = 0; i + 1 < sent.size(); ++i)
            numbers.append(sent[i].toObject().value("n").toInt());
        QCOMPARE(numbers, kept);
        QCOMPARE(sent.last().toObject().value("msg").toString(), QStringLiteral("facts"));
    }

    // The cap is 1,000 characters as a reader sees them, not 1,000 units of a QString.
    void noteCap_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("sent");
        QTest::newRow("1,500 letters") << QString(1500, u'a') << QString(1000, u'a');
        QTest::newRow("exactly 1,000") << QString(1000, u'b') << QString(1000, u'b');
        // An e and a combining accent: two units, one visible character. The kept note is
        // therefore 2,000 units long.
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("accented letters count once") << accented.repeated(1001) << accented.repeated(1000);
        // One face takes two units. A cut after 1,000 units would keep 500 faces instead of 1,000.
        const QString face = QString::fromUtf8("\xf0\x9f\x99\x82");
        QTest::newRow("emoji are not split") << face.repeated(1200) << face.repeated(1000);
    }

    void noteCap()
    {
        QFETCH(QString, note);
        QFETCH(QString, sent);
        // An upload without log lines is allowed and still carries the note.
        HUB_VALUE(reference, HubClient::sendLogs({}, QStringLiteral("facts"), note, token));
        Q_UNUSED(reference);
        QCOMPARE(sentLogs().value("note").toString(), sent);
    }
};

// The class is declared in a .cpp file, so the code moc generates for it has to be included after
// the class.
VORLUNE_TEST_MAIN(HubAccountTest)
#include "tst_hubaccount.moc"
