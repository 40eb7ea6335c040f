// Reading the engine's JSON answers into records: all or nothing, strict types,
// unknown keys ignored at every depth, exact 64-bit integers, value equality.
#include "TestEnvironment.h"

#include "engine/Chunk.h"
#include "engine/EngineSettings.h"
#include "engine/EngineStatus.h"
#include "engine/LogLine.h"
#include "engine/PackageStatus.h"
#include "engine/Transcript.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace {

// The smallest readable status, with extra members spliced into the pipeline
// object and into the top level.
QByteArray status(const QByteArray &pipeline = {}, const QByteArray &top = {})
{
    // Extra members are passed without a leading comma, because the helper adds ", " only when
    // there is something to splice. With "level_db": -10 as the first argument, the pipeline
    // becomes {"running": true, "level_db": -10}. The text is joined as it stands, so a caller can
    // splice in broken JSON on purpose.
    return R"({"pipeline": {"running": true)" + (pipeline.isEmpty() ? QByteArray() : ", " + pipeline)
        + R"(}, "translate": {}, "engine": {}, "listeners": {"stream": 1, "captions": 2})"
        + (top.isEmpty() ? QByteArray() : ", " + top) + "}";
}

// Reads a file from the fixtures folder next to the tests. A missing file ends the whole run
// through qFatal, since QVERIFY returns without a value and so cannot be used in a function that
// returns one.
QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA("fixtures/" + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The fixture with one piece of its text replaced; fails the test when the piece is not there.
QByteArray edited(const QByteArray &json, const QByteArray &from, const QByteArray &to)
{
    // Exactly one match is required because replace() below changes each occurrence. With no match
    // a test would quietly run on the unedited fixture, and with two it would change more than the
    // one fault its row is about.
    if (json.count(from) != 1)
        qFatal("fixture edit %s does not match exactly once", from.constData());
    // replace() edits in place, so the caller's text is copied first. Tests that derive several
    // variants from one fixture keep their original that way.
    QByteArray copy = json;
    return copy.replace(from, to);
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// The class holds no members, so rows and tests share nothing and can run in any order or alone.
// Most tests decode a small text that differs from a readable one in a single point, so a failing
// row names the rule that broke.
class TestEngineRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusReadability_data()
    {
        // Columns have to be declared before the first row, and QFETCH later looks them up by
        // these names and types. A row must stream its values in the same order.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");

        // The baseline for the rows below. The helper's bare document must read, or a refusal
        // elsewhere would say nothing about the member under test. It also shows that translate
        // and engine may be empty objects, though the rows below show they may not be left out.
        QTest::newRow("smallest status") << status() << true;
        QTest::newRow("pipeline without running")
            << QByteArray(R"({"pipeline": {}, "translate": {}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
            << false;
        // For a required member null counts as no value. This differs from the optional members
        // further down, where null is accepted and means absent.
        QTest::newRow("running null") << QByteArray(
            R"({"pipeline": {"running": null}, "translate": {}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
                                      << false;
        QTest::newRow("pipeline null")
            << QByteArray(R"({"pipeline": null, "translate": {}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
            << false;
        QTest::newRow("without engine")
            << QByteArray(R"({"pipeline": {"running": true}, "translate": {}, "listeners": {"stream": 1, "captions": 2}})")
            << false;
        QTest::newRow("without translate")
            << QByteArray(R"({"pipeline": {"running": true}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
            << false;
        QTest::newRow("listeners without captions")
            << QByteArray(R"({"pipeline": {"running": true}, "translate": {}, "engine": {}, "listeners": {"stream": 1}})")
            << false;
        // Optional members have three outcomes: missing or null reads as absent, the right type
        // reads as a value, and a wrong type makes the whole status unreadable. The number in the
        // next row is therefore not treated as absent.
        QTest::newRow("sharing null") << status({}, R"("sharing": null)") << true;
        QTest::newRow("sharing a number") << status({}, R"("sharing": 5)") << false;
        QTest::newRow("listener_url a boolean") << status({}, R"("listener_url": true)") << false;
        // The translate map may be empty, but each entry in it needs a claude object, and that
        // object needs a state. The rows that follow take these one at a time: no claude, claude
        // without state, then the smallest complete entry.
        QTest::newRow("translate entry without claude") << QByteArray(
            R"({"pipeline": {"running": true}, "translate": {"fr": {"last_error": ""}}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
                                                        << false;
        QTest::newRow("claude without state") << QByteArray(
            R"({"pipeline": {"running": true}, "translate": {"fr": {"claude": {"model": "m"}}}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
                                              << false;
        QTest::newRow("translate entry complete") << QByteArray(
            R"({"pipeline": {"running": true}, "translate": {"fr": {"claude": {"state": "ready"}}}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
                                                  << true;
        QTest::newRow("translate entry null") << QByteArray(
            R"({"pipeline": {"running": true}, "translate": {"fr": null}, "engine": {}, "listeners": {"stream": 1, "captions": 2}})")
                                              << false;
        // meeting_stats as a whole is optional, yet once present its required members count. langs
        // may be an empty object but not missing, and a language entry that lacks only aired is
        // enough to refuse the document.
        QTest::newRow("meeting_stats without langs")
            << status(R"("meeting_stats": {"lines": 1, "skipped": 0, "failed": 0, "speech_s": 2.5})") << false;
        QTest::newRow("meeting_stats with empty langs")
            << status(R"("meeting_stats": {"lines": 1, "skipped": 0, "failed": 0, "speech_s": 2.5, "langs": {}})") << true;
        QTest::newRow("meeting_stats lang without aired") << status(
            R"("meeting_stats": {"lines": 1, "skipped": 0, "failed": 0, "speech_s": 2.5, "langs": {"fr": {"lines": 1, "captioned": 1, "dropped": 0, "skipped": 0, "failed": 0}}})")
                                                          << false;
        QTest::newRow("meeting_stats null") << status(R"("meeting_stats": null)") << true;
        // The helper already writes an empty engine object, so that first one is cut out after the
        // new one has been spliced in. Otherwise the key would appear twice and the row would also
        // depend on how repeated keys are handled. The search text ends in a comma and a space and
        // needs empty braces, so it cannot match the spliced object.
        QTest::newRow("hub link without listeners")
            << status({}, R"("engine": {"client": {"connected": true}})").replace(R"("engine": {}, )", "") << true;
        // listeners may be left out of the hub link, as the row above shows, but when it is there
        // it needs both of its counts. Here captions is missing.
        QTest::newRow("hub link listeners incomplete")
            << status({}, R"("engine": {"client": {"listeners": {"stream": 3}}})").replace(R"("engine": {}, )", "") << false;
        QTest::newRow("hub listeners_by_lang value null")
            << status({}, R"("engine": {"client": {"listeners_by_lang": {"fr": null}}})").replace(R"("engine": {}, )", "")
            << false;
        // Strictness reaches into containers: one bad element refuses the list, and with it the
        // document, instead of being skipped. An empty list is still a proper value.
        QTest::newRow("auto_speakers with a null element") << status({}, R"("auto_speakers": ["es", null])") << false;
        QTest::newRow("auto_speakers with a number") << status({}, R"("auto_speakers": ["es", 4])") << false;
        QTest::newRow("auto_speakers empty") << status({}, R"("auto_speakers": [])") << true;
        QTest::newRow("auto_speakers an object") << status({}, R"("auto_speakers": {"es": "es"})") << false;
        // Null is accepted for an optional field but not for a value inside a map. The language es
        // with a null delay therefore refuses the document and is not dropped from the map.
        QTest::newRow("behind_s with a null value") << status(R"("behind_s": {"fr": 2.5, "es": null})") << false;
        QTest::newRow("behind_s a list") << status(R"("behind_s": [2.5])") << false;
        // The queue counts are integers, so 1.5 is refused, whereas the delays in behind_s are
        // numbers and may have a fraction.
        QTest::newRow("queues with a fraction") << status(R"("queues": {"stt": 1.5})") << false;
        QTest::newRow("channel tts error a number") << status(R"("channels": {"fr": {"tts": {"error": 3}}})") << false;
        // None of a channel's own fields is required, so an empty object is a readable channel.
        QTest::newRow("channel empty") << status(R"("channels": {"fr": {}})") << true;
        QTest::newRow("language switch without on")
            << status({}, R"("language_switches": [{"code": "fr", "name": "French"}])") << false;
        // Numbers do not stand in for booleans, so 1 is not read as true.
        QTest::newRow("language switch on as 1")
            << status({}, R"("language_switches": [{"code": "fr", "name": "French", "on": 1}])") << false;
        QTest::newRow("meeting without targets") << status({}, R"("meeting": {"speakers": ["en"]})") << false;
        // Puts unknown keys in the pipeline, in a channel, in its tts object, in the meeting and
        // at the top level. Their values include a list, an object and null, so skipping has to
        // cope with whole nested values and not just with plain ones.
        QTest::newRow("unknown keys at every depth")
            << status(R"("future": {"x": [1, null]}, "channels": {"fr": {"tts": {"pitch": "high"}, "extra": null}})",
                      R"("type": "status", "meeting": {"speakers": [], "targets": [], "room": 4})")
            << true;
        QTest::newRow("top level a list") << QByteArray("[" + status() + "]") << false;
        // An ignored value still has to be walked through to find its end. Some nesting must be
        // tolerated there, but the depth has to be bounded: 200 levels read, while 100000 balanced
        // levels must come back as unreadable instead of exhausting the stack.
        QTest::newRow("unknown value nested 200 deep")
            << status({}, R"("trace": )" + QByteArray(200, '[') + QByteArray(200, ']')) << true;
        QTest::newRow("unknown value nested 100000 deep")
            << status({}, R"("trace": )" + QByteArray(100000, '[') + QByteArray(100000, ']')) << false;
    }

    void statusReadability()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        // Only readability is compared here. The values themselves are checked in the tests of the
        // single field types and of the full fixture.
        QCOMPARE(EngineStatus::decode(json).has_value(), readable);
    }

    void optionalFieldsMissingOrNull()
    {
        // The same status written two ways, with the optional members left out and with them set
        // to null. Both must decode to equal records, so a change from one spelling to the other
        // does not look like a new status.
        const auto missing = EngineStatus::decode(status());
        const auto null = EngineStatus::decode(
            status(R"("level_db": null, "meeting_stats": null)", R"("sharing": null, "meeting": null, "auto_speakers": null)"));
        QVERIFY(missing && null);
        QCOMPARE(null->sharing, std::nullopt);
        QCOMPARE(null->pipeline.level_db, std::nullopt);
        QVERIFY(!null->meeting && !null->auto_speakers && !null->pipeline.meeting_stats);
        QVERIFY(*missing == *null);

        // An empty client object is a link about which nothing is known, and that is not the same
        // as having no link. Decoding keeps the two apart, and equality must see the difference.
        const auto linked = EngineStatus::decode(status({}, R"("engine": {"client": {}})").replace(R"("engine": {}, )", ""));
        QVERIFY(linked);
        QVERIFY(!missing->engine.client);
        QVERIFY(linked->engine.client);
        QVERIFY(!(*missing == *linked));
    }

    void repeatedKeyKeepsLastValue()
    {
        // Repeats a key inside a map and also a named field at the top level. For behind_s the
        // entries fr 1, es 2, fr 3 leave fr at 3 and es at 2, so the later entry replaces the
        // earlier one without disturbing its neighbours.
        const auto decoded = EngineStatus::decode(status(R"("behind_s": {"fr": 1, "es": 2, "fr": 3}, "level_db": -10)",
                                                         R"("mic_name": "first", "sharing": "local", "mic_name": "last")"));
        QVERIFY(decoded);
        QCOMPARE(decoded->mic_name, std::optional<QString>(QStringLiteral("last")));
        QCOMPARE(decoded->pipeline.behind_s, (std::optional<QMap<QString, double>>({{"fr", 3.0}, {"es", 2.0}})));
        // Last value counts does not mean that only the last one is checked. A wrong type refuses
        // the document in either position, even where a good value follows and would have replaced
        // it.
        QVERIFY(!EngineStatus::decode(status({}, R"("mic_name": "first", "mic_name": 5)")));
        QVERIFY(!EngineStatus::decode(status({}, R"("mic_name": 5, "mic_name": "last")"))); // each value must read
    }

    void escapedKeyNamesItsField()
    {
        const auto decoded = EngineStatus::decode(status({}, "\"mic\\u005fname\": \"USB\""));
        QVERIFY(decoded);
        QCOMPARE(decoded->mic_name, std::optional<QString>(QStringLiteral("USB")));
    }

    // An integer field (pipeline.stt_skipped) given various JSON texts.
    void integerField_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("value");

        QTest::newRow("zero") << QByteArray("0") << true << qint64(0);
        QTest::newRow("negative") << QByteArray("-17") << true << qint64(-17);
        // This is 2^53 + 1, which a double cannot hold. A reader that went through double would
        // deliver 9007199254740992, so the row proves that the digits are read straight into 64
        // bits.
        QTest::newRow("above 2^53") << QByteArray("9007199254740993") << true << qint64(9007199254740993LL);
        QTest::newRow("largest") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
        // One more than the largest value above. It must be refused, neither wrapped round to a
        // negative number nor cut down to the maximum.
        QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("fraction") << QByteArray("2.5") << false << qint64(0);
        // The spelling decides, not the value: 3.0 and 1e2 are whole numbers in arithmetic, but a
        // fraction part or an exponent makes them unreadable for an integer field.
        QTest::newRow("integral fraction") << QByteArray("3.0") << false << qint64(0);
        QTest::newRow("exponent") << QByteArray("1e2") << false << qint64(0);
        QTest::newRow("string") << QByteArray("\"3\"") << false << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << false << qint64(0);
        // JSON's grammar allows neither a leading zero nor a plus sign, so these two rows fail as
        // syntax and not because of the field's type.
        QTest::newRow("leading zero") << QByteArray("03") << false << qint64(0);
        QTest::newRow("plus sign") << QByteArray("+3") << false << qint64(0);
    }

    void integerField()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QFETCH(qint64, value);
        // The text goes into the document without quotes or escaping, so the row's bytes are
        // exactly what stands after the colon. A row that wants a JSON string has to bring its own
        // quotes.
        const auto decoded = EngineStatus::decode(status(R"("stt_skipped": )" + text));
        QCOMPARE(decoded.has_value(), readable);
        // An unreadable row has no record to look into, and reading from an empty optional would
        // be undefined. The value given in such a row is only a filler and is not compared.
        if (readable)
            QCOMPARE(decoded->pipeline.stt_skipped, std::optional<qint64>(value));
    }

    // A number field (pipeline.level_db) given various JSON texts.
    void numberField_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");

        QTest::newRow("integer") << QByteArray("-40") << true << -40.0;
        QTest::newRow("fraction") << QByteArray("-23.25") << true << -23.25;
        // An exponent is fine in a number field, with a capital E and an explicit plus sign as
        // well: -1.5E+1 is -1.5 times 10, so -15.
        QTest::newRow("exponent") << QByteArray("-1.5E+1") << true << -15.0;
        QTest::newRow("small exponent") << QByteArray("25e-1") << true << 2.5;
        // Negative zero and zero compare equal as doubles, so this row shows that the text is
        // readable and not that the sign survives.
        QTest::newRow("negative zero") << QByteArray("-0") << true << 0.0;
        // Far beyond 64 bits, and still readable because the field is a double: it rounds to the
        // nearest one. The same digits in an integer field would be refused.
        QTest::newRow("huge integer") << QByteArray("123456789012345678901234567890") << true << 1.2345678901234568e29;
        QTest::newRow("string") << QByteArray("\"-40\"") << false << 0.0;
        QTest::newRow("boolean") << QByteArray("false") << false << 0.0;
        // The next three are spellings that common number parsers accept but JSON does not: a
        // missing digit before the point, a missing digit after it, and NaN.
        QTest::newRow("bare fraction") << QByteArray(".5") << false << 0.0;
        QTest::newRow("trailing dot") << QByteArray("5.") << false << 0.0;
        QTest::newRow("NaN") << QByteArray("NaN") << false << 0.0;
        // The syntax is valid, but the largest double is about 1.8e308. The value must be refused
        // and must not reach the record as infinity.
        QTest::newRow("beyond a double") << QByteArray("1e400") << false << 0.0;
    }

    void numberField()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const auto decoded = EngineStatus::decode(status(R"("level_db": )" + text));
        QCOMPARE(decoded.has_value(), readable);
        // QCOMPARE compares plain doubles with a small relative tolerance, so this does not demand
        // equality down to the last bit.
        if (readable)
            QCOMPARE(*decoded->pipeline.level_db, value);
    }

    // The required boolean pipeline.running given various JSON texts.
    void booleanField_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("value");

        QTest::newRow("true") << QByteArray("true") << true << true;
        QTest::newRow("false") << QByteArray("false") << true << false;
        // Neither 1 nor 0 is taken for a boolean, nor is the word in quotes or with a capital
        // letter. JSON knows only the lower-case true and false.
        QTest::newRow("one") << QByteArray("1") << false << false;
        QTest::newRow("zero") << QByteArray("0") << false << false;
        QTest::newRow("string") << QByteArray("\"true\"") << false << false;
        QTest::newRow("capitalised") << QByteArray("True") << false << false;
    }

    void booleanField()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QFETCH(bool, value);
        // running is already in the smallest status, so its value is swapped in place. Splicing in
        // a second running would test repeated keys instead, and the first value would always be a
        // good one.
        QByteArray json = status();
        json.replace(R"("running": true)", R"("running": )" + text);
        const auto decoded = EngineStatus::decode(json);
        QCOMPARE(decoded.has_value(), readable);
        if (readable)
            QCOMPARE(decoded->pipeline.running, value);
    }

    // A string field (mic_name) given various JSON texts.
    void stringField_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("value");

        QTest::newRow("plain") << QByteArray(R"("USB Audio")") << true << QStringLiteral("USB Audio");
        // An empty text is a value that is present. QString treats null and empty as equal, so the
        // default-built QString in the row matches it.
        QTest::newRow("empty") << QByteArray(R"("")") << true << QString();
        // After C++ has resolved its own escapes, the JSON holds a backslash before the quote, the
        // backslash, the slash, the n and the t. The escaped slash is the one easily forgotten:
        // JSON allows it, and it means a plain slash.
        QTest::newRow("escapes") << QByteArray("\"a\\\"b\\\\c\\/d\\n\\t\"") << true << QStringLiteral("a\"b\\c/d\n\t");
        QTest::newRow("unicode escape") << QByteArray("\"Micro \\u00e9t\\u00E9\"") << true << QStringLiteral("Micro été");
        // Characters above U+FFFF are escaped as two halves. The two escapes here have to be
        // joined into the one character U+1F3A4, the microphone.
        QTest::newRow("surrogate pair") << QByteArray("\"\\ud83c\\udfa4 mic\"") << true << QStringLiteral("🎤 mic");
        // The literal is split after \xb3 because the f of the next word is also a hex digit. In
        // one piece, C++ would read it as part of the escape.
        QTest::newRow("raw UTF-8") << QByteArray("\"Micr\xc3\xb3"
                                                 "fono \xe2\x80\x94 \xf0\x9f\x8e\xa4\"")
                                   << true << QStringLiteral("Micrófono — 🎤");
        // A first half without its second half is no character. The text is refused instead of
        // being repaired with a replacement character.
        QTest::newRow("lone surrogate") << QByteArray("\"\\ud83c mic\"") << false << QString();
        QTest::newRow("unknown escape") << QByteArray("\"\\x41\"") << false << QString();
        QTest::newRow("short unicode escape") << QByteArray("\"\\u00e\"") << false << QString();
        // The backslash n here is resolved by C++, so the JSON contains a real line break inside
        // the string. Control characters are allowed there only in escaped form.
        QTest::newRow("raw newline") << QByteArray("\"a\nb\"") << false << QString();
        // Mixes escaped quotes, an escaped é and a raw é in one longer text, so the reader has to
        // switch between copying and unescaping several times without losing its place.
        QTest::newRow("long with escapes") << QByteArray("\"Built-in microphone \\\"front\\\" \\u00e9l\u00e9ment 2\"") << true
                                           << QStringLiteral("Built-in microphone \"front\" élément 2");
        // The forbidden byte comes after 19 ordinary characters. This row and the next catch a
        // check that looks only at the beginning of a string or stops checking once a stretch has
        // looked plain.
        QTest::newRow("control character late") << QByteArray("\"Built-in microphone\x01\"") << false << QString();
        QTest::newRow("invalid UTF-8 late") << QByteArray("\"Built-in microphone \xff\"") << false << QString();
        // The byte C3 announces a two-byte character, but the bracket after it is not a
        // continuation byte.
        QTest::newRow("invalid UTF-8") << QByteArray("\"a\xc3(b\"") << false << QString();
        // C0 AF is a two-byte spelling of the slash, which UTF-8 forbids because each character
        // has one shortest form. Accepting it would give the same text two encodings.
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\xaf\"") << false << QString();
        QTest::newRow("number") << QByteArray("5") << false << QString();
        QTest::newRow("list") << QByteArray(R"(["a"])") << false << QString();
    }

    void stringField()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QFETCH(QString, value);
        const auto decoded = EngineStatus::decode(status({}, R"("mic_name": )" + text));
        QCOMPARE(decoded.has_value(), readable);
        if (readable)
            QCOMPARE(*decoded->mic_name, value);
    }

    // Documents that are not one JSON object are unreadable for every record.
    void malformedDocument_data()
    {
        QTest::addColumn<QByteArray>("json");

        // Empty input, as from an answer without a body, must simply be unreadable.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("spaces") << QByteArray("  \n");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("string") << QByteArray(R"("{}")");
        // chopped(1) takes away the final brace, so everything up to the very end is good. A
        // reader that filled the record as it went and never checked the closing brace would
        // accept it.
        QTest::newRow("unterminated") << status().chopped(1);
        // A complete, readable status followed by something else. This row and the next show that
        // the end of the object is not enough and that nothing but white space may follow it.
        QTest::newRow("trailing text") << status() + " x";
        QTest::newRow("two documents") << status() + status();
        // The final brace is removed and put back after a comma, which leaves a comma with no
        // member behind it.
        QTest::newRow("trailing comma") << status().chopped(1) + ",}";
        QTest::newRow("single quotes") << QByteArray("{'seq': 1}");
        QTest::newRow("unquoted key") << QByteArray("{seq: 1}");
        QTest::newRow("comment") << QByteArray("{/* */}");
        // The top level is a list and would be refused for that alone. The point of the row is
        // that the reader returns at all and does not recurse 100000 levels down.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') + QByteArray(100000, ']');
        QTest::newRow("html") << QByteArray("<html>Internal Server Error</html>");
    }

    void malformedDocument()
    {
        QFETCH(QByteArray, json);
        // The same texts go through four record types, so a type that parsed by some looser way of
        // its own would show up here.
        QVERIFY(!EngineStatus::decode(json));
        QVERIFY(!EngineSettings::decode(json));
        QVERIFY(!PackageList::decode(json));
        QVERIFY(!Chunk::decode(json));
    }

    void fullMeetingStatus()
    {
        // The values below are picked so that each kind of member is seen at least once: plain
        // fields, maps, nested objects, lists and words turned into enumerators. They have to be
        // kept in step with the fixture file.
        const auto decoded = EngineStatus::decode(fixture("status-meeting.json"));
        QVERIFY(decoded);
        const EngineStatus &s = *decoded;

        QVERIFY(s.pipeline.running);
        QCOMPARE(s.pipeline.level_db, std::optional<double>(-23.5));
        QCOMPARE(s.pipeline.started_at, std::optional<double>(1767261600.25));
        QCOMPARE(s.pipeline.meeting_id, std::optional<QString>(QStringLiteral("m-20260104-1000")));
        QCOMPARE(s.pipeline.stt_skipped, std::optional<qint64>(3));
        // Looking up a missing key yields a default value, here 0, so the comparison with 5.5 also
        // proves that the entry for ru is there.
        QCOMPARE(s.pipeline.behind_s->value("ru"), 5.5);
        QCOMPARE(s.pipeline.channels->size(), 8);
        const EngineStatus::Channel &de = s.pipeline.channels->value("de");
        QCOMPARE(de.tts->voice, std::optional<QString>(QStringLiteral("de-voice-medium")));
        QCOMPARE(de.queues->value("translate"), qint64(2));
        QCOMPARE(de.listeners, std::optional(EngineStatus::Listeners{2, 4}));
        QCOMPARE(de.condense, std::optional<bool>(false));
        const EngineStatus::MeetingStats &stats = *s.pipeline.meeting_stats;
        QCOMPARE(stats.lines, qint64(412));
        // usage is one map of doubles, which is why the cost with its fraction and the large whole
        // number on the next line are both compared as doubles.
        QCOMPARE(stats.usage->value("cost_usd"), 4.87);
        QCOMPARE(stats.usage->value("input"), 1204332.0);
        QCOMPARE(stats.langs.size(), 8);
        QCOMPARE(stats.langs.value("ru").audio_p95, std::optional<double>(14.9));
        QCOMPARE(stats.langs.value("ru").engines->value("none"), qint64(7));
        QCOMPARE(s.translate.value("es").claude.state, TranslatorState::Busy);
        QCOMPARE(s.translate.value("es").claude.busy_for, std::optional<double>(0.8));
        QCOMPARE(s.translate.value("fr").counts->value("ok"), qint64(410));
        QCOMPARE(s.engine.client->listeners, std::optional(EngineStatus::Listeners{21, 23}));
        QCOMPARE(s.engine.client->listeners_by_lang->value("pl").captions, qint64(9));
        QCOMPARE(s.language_switches->size(), 9);
        // Taking the last of the nine switches checks that the list was read to its end and in the
        // engine's order.
        QCOMPARE(s.language_switches->last(), (EngineStatus::Switch{"en", "English", false}));
        QCOMPARE(s.meeting->targets, (QStringList{"fr", "es", "de", "pt", "it", "nl", "pl", "ru"}));
        QCOMPARE(s.meeting->speakers, (QStringList{"en", "es"}));
        QCOMPARE(s.auto_speakers, std::optional(QStringList{"es"}));
        QCOMPARE(s.claude_access, std::optional(ClaudeAccess::Credits));

        // Every optional field of the status is present in this fixture (the benchmark's document).
        QVERIFY(s.listener_url && s.language_switches && s.sharing && s.claude_access && s.speaker && s.meeting && s.source
                && s.auto_speakers && s.mic_warning && s.mic_name);
        const EngineStatus::Pipeline &p = s.pipeline;
        // A bare optional tests presence and not its value. A field holding 0 or false passes, as
        // condense does for the channel de, which was read as false above.
        QVERIFY(p.capturing && p.source && p.level_db && p.stt_ready && p.started_at && p.backlog_s && p.behind_s
                && p.last_error && p.meeting_id && p.stt_engine && p.stt_model && p.stt_rtf && p.stt_skipped
                && p.stt_stepped_down && p.queues && p.channels && p.meeting_stats);
        // Goes through each channel and not just de, because a field missing from one entry would
        // otherwise go unnoticed.
        for (const EngineStatus::Channel &c : *p.channels) {
            QVERIFY(c.backlog_s && c.speed && c.condense && c.queues && c.tts && c.listeners && c.underruns);
            QVERIFY(c.tts->engine && c.tts->voice && c.tts->error);
        }
        QVERIFY(stats.stt_ms_p50 && stats.in_progress && stats.usage);
        for (const EngineStatus::MeetingStats::Lang &l : stats.langs) {
            QVERIFY(l.merged && l.sped_up && l.condensed && l.engines && l.caption_p50 && l.caption_p95 && l.audio_p50
                    && l.audio_p95);
        }
        for (const EngineStatus::Translate &t : s.translate)
            QVERIFY(t.last_error && t.counts && t.claude.model && t.claude.busy_for);
        const EngineStatus::Link &link = *s.engine.client;
        QVERIFY(link.connected && link.live && link.error && link.notice && link.listeners && link.listeners_by_lang);
    }

    // One fault deep inside the full status decides for the whole document.
    void fullMeetingStatusDeepEdits_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("readable");

        // The pieces are found as plain text, so each must occur once in the fixture and must not
        // be the beginning of something longer: an underruns of 70 elsewhere would match this one
        // too and stop the run.
        QTest::newRow("channel underruns as text")
            << QByteArray(R"("underruns": 7)") << QByteArray(R"("underruns": "7")") << false;
        QTest::newRow("channel underruns with fraction")
            << QByteArray(R"("underruns": 7)") << QByteArray(R"("underruns": 7.5)") << false;
        // The delay is optional, so null is fine even this deep, while the next row shows that the
        // same number in quotes is not.
        QTest::newRow("lang delay null") << QByteArray(R"("audio_p95": 14.9)") << QByteArray(R"("audio_p95": null)") << true;
        QTest::newRow("lang delay as text")
            << QByteArray(R"("audio_p95": 14.9)") << QByteArray(R"("audio_p95": "14.9")") << false;
        QTest::newRow("usage value as text")
            << QByteArray(R"("cost_usd": 4.87)") << QByteArray(R"("cost_usd": "4.87")") << false;
        QTest::newRow("hub notice as boolean") << QByteArray(R"("notice": "Listeners can join on the congregation page")")
                                               << QByteArray(R"("notice": false)") << false;
        QTest::newRow("hub live as number") << QByteArray(R"("live": true)") << QByteArray(R"("live": 1)") << false;
        // The comma is removed together with the member, so the result is still well-formed JSON.
        // The refusal then comes from the missing name and not from a syntax error.
        QTest::newRow("last switch name missing") << QByteArray(R"("name": "English",)") << QByteArray() << false;
        QTest::newRow("unknown key deep inside")
            << QByteArray(R"("underruns": 7)") << QByteArray(R"("underruns": 7, "jitter": {"ms": [1, 2.5, null]})") << true;
    }

    void fullMeetingStatusDeepEdits()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, readable);
        QCOMPARE(EngineStatus::decode(edited(fixture("status-meeting.json"), from, to)).has_value(), readable);
    }

    void statusEquality()
    {
        const QByteArray json = fixture("status-meeting.json");
        const auto original = EngineStatus::decode(json);
        QVERIFY(original);

        // The same maps with their keys in another order are the same value.
        QJsonDocument reordered = QJsonDocument::fromJson(json); // QJsonObject writes its keys sorted
        QVERIFY(reordered.isObject());
        // Sorting moves the entries of the maps but leaves lists in their order. Compact output
        // also drops the white space, so the bytes differ widely while the meaning stays the same.
        const auto sorted = EngineStatus::decode(reordered.toJson(QJsonDocument::Compact));
        QVERIFY(sorted);
        QVERIFY(*sorted == *original);

        // Keys the records do not name change nothing.
        const auto extended = EngineStatus::decode(edited(json, R"("busy_for": 0.0)", R"("busy_for": 0.0, "spare": [{}])"));
        QVERIFY(extended);
        QVERIFY(*extended == *original);

        // Any read field that differs makes a new value, however deep.
        const auto louder = EngineStatus::decode(edited(json, R"("level_db": -23.5)", R"("level_db": -23.25)"));
        QVERIFY(louder);
        QVERIFY(!(*louder == *original));
        // The voice sits inside a channel's tts object, so this fails if the comparison at one of
        // the levels above leaves a member out.
        const auto otherVoice = EngineStatus::decode(edited(json, R"("voice": "ru-voice-medium")", R"("voice": "ru-2")"));
        QVERIFY(otherVoice);
        QVERIFY(!(*otherVoice == *original));
        // Takes the member out with its trailing comma, which leaves valid JSON without the
        // warning. The edit after this one keeps the member and only empties its text, and the two
        // results must not compare equal.
        const auto withoutWarning = EngineStatus::decode(edited(json, R"("mic_warning": "The microphone level is low",)", {}));
        QVERIFY(withoutWarning);
        QVERIFY(!(*withoutWarning == *original));
        const auto emptyWarning = EngineStatus::decode(edited(json, R"("The microphone level is low")", R"("")"));
        QVERIFY(emptyWarning);
        QVERIFY(!(*emptyWarning == *withoutWarning)); // an empty text is not no text
    }

    void settingsSnapshot()
    {
        const auto decoded = EngineSettings::decode(fixture("settings.json"));
        QVERIFY(decoded);
        const EngineSettings &e = *decoded;
        QCOMPARE(e.settings.languages, (QStringList{"en", "fr", "es"}));
        QCOMPARE(e.settings.audio.input_device, QStringLiteral("USB Audio CODEC"));
        // The channel and the speaking rate are integers, while the gain and the speeds are
        // doubles. The edits in the next test depend on this difference.
        QCOMPARE(e.settings.audio.input_channel, qint64(2));
        QCOMPARE(e.settings.audio.input_gain, 1.5);
        QCOMPARE(e.settings.tts.voice, QStringLiteral("fr_FR-siwis-medium"));
        QCOMPARE(e.settings.tts.rate, qint64(180));
        QCOMPARE(e.settings.tts.speed, std::optional<double>(1.1));
        QCOMPARE(e.settings.translate.claude_model, QStringLiteral("claude-sonnet-4-5"));
        QCOMPARE(e.settings.voices.value("es").speed, std::optional<double>(0.9));
        // A voice without a speed reads as no speed and not as 0 or 1, so whoever uses the record
        // can tell an unset speed from a chosen one.
        QCOMPARE(e.settings.voices.value("de"), (EngineSettings::Settings::Voice{"kokoro", "de-1", std::nullopt}));
        QCOMPARE(e.settings.server.sharing, std::optional<QString>(QStringLiteral("local")));
        QCOMPARE(e.settings.stt->language, QStringLiteral("auto"));
        QCOMPARE(e.settings.meeting, std::optional(EngineStatus::Meeting{{"en"}, {"fr", "es"}}));
        QCOMPARE(e.devices.size(), 2);
        QCOMPARE(e.devices[0], (EngineSettings::Device{"Built-in Microphone", 1, true}));
        // The second device says nothing about being the default. That stays separate from an
        // explicit false, and the hashing test relies on it.
        QCOMPARE(e.devices[1], (EngineSettings::Device{"USB Audio CODEC", 2, std::nullopt}));
        QCOMPARE(e.voices.value("fr").size(), 1);
        QCOMPARE(e.voice_catalog.value("fr").size(), 2);
        QCOMPARE(e.voice_catalog.value("fr")[1].label, QStringLiteral("Siwis HD (French)"));
        // contains() is needed because value() also returns an empty list for a language that is
        // not in the catalogue. The empty list for de must be kept and not dropped.
        QVERIFY(e.voice_catalog.contains("de") && e.voice_catalog.value("de").isEmpty());
        QCOMPARE(e.all_languages.last(), (EngineSettings::Language{"es", "Spanish"}));
    }

    void settingsEdits_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("readable");

        // Renaming the key makes it unknown while the JSON around it stays intact, which is the
        // simplest way to take away a whole object. stt and meeting may be missing like this;
        // server and voices may not.
        QTest::newRow("without stt") << QByteArray(R"("stt": {)") << QByteArray(R"("old_stt": {)") << true;
        QTest::newRow("without meeting") << QByteArray(R"("meeting": {)") << QByteArray(R"("old_meeting": {)") << true;
        QTest::newRow("without server") << QByteArray(R"("server": {)") << QByteArray(R"("old_server": {)") << false;
        // Both the settings and the top level have voices, so the key alone would be found more
        // than once. The line break and the indentation are part of the search text and single out
        // one place; reformatting the fixture would stop this row.
        QTest::newRow("without voices") << QByteArray(R"("voices": {
  "fr")") << QByteArray(R"("old_voices": {
  "fr")") << false;
        QTest::newRow("French speed null") << QByteArray(R"("speed": 1.1)") << QByteArray(R"("speed": null)") << true;
        QTest::newRow("rate with fraction") << QByteArray(R"("rate": 180)") << QByteArray(R"("rate": 180.5)") << false;
        // A whole number is a valid value for a number field, so 2 reads as the gain. The opposite
        // case, 180.5 for the integer rate, is refused in the row above.
        QTest::newRow("gain integer") << QByteArray(R"("input_gain": 1.5)") << QByteArray(R"("input_gain": 2)") << true;
        QTest::newRow("device default as 1") << QByteArray(R"("default": true)") << QByteArray(R"("default": 1)") << false;
        QTest::newRow("device default null") << QByteArray(R"("default": true)") << QByteArray(R"("default": null)") << true;
        // The raw string has its own delimiter x because the label contains a bracket followed by
        // a quote, which would end an ordinary raw string early. The piece starts with the comma
        // before label, so removing it leaves valid JSON.
        QTest::newRow("voice option without label") << QByteArray(R"x(,
    "label": "Siwis HD (French)")x") << QByteArray() << false;
        QTest::newRow("voice catalog list with null") << QByteArray(R"("de": [])") << QByteArray(R"("de": [null])") << false;
        QTest::newRow("stored meeting targets with number") << QByteArray(R"("targets": [
    "fr",)") << QByteArray(R"("targets": [
    7,)") << false;
    }

    void settingsEdits()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, readable);
        QCOMPARE(EngineSettings::decode(edited(fixture("settings.json"), from, to)).has_value(), readable);
    }

    void wholeValueHashing()
    {
        const auto settings = EngineSettings::decode(fixture("settings.json"));
        QVERIFY(settings);

        // The device inserted next equals one that was decoded, field for field, so the set must
        // stay at 2. That works only if equal values also have equal hashes; a field that is
        // hashed but not compared, or hashed by address, would break it.
        QSet<EngineSettings::Device> devices(settings->devices.cbegin(), settings->devices.cend());
        devices.insert(EngineSettings::Device{"USB Audio CODEC", 2, std::nullopt});
        QCOMPARE(devices.size(), 2);
        // Not marked and marked false are different values.
        devices.insert(EngineSettings::Device{"USB Audio CODEC", 2, false});
        QCOMPARE(devices.size(), 3);

        QSet<EngineSettings::VoiceOption> voices;
        // Iterating over the map gives its lists of voices, and unite() merges them by value. A
        // voice that is both installed and in the catalogue therefore has to collapse into one
        // entry.
        for (const auto &list : settings->voices)
            voices.unite(QSet<EngineSettings::VoiceOption>(list.cbegin(), list.cend()));
        for (const auto &list : settings->voice_catalog)
            voices.unite(QSet<EngineSettings::VoiceOption>(list.cbegin(), list.cend()));
        QCOMPARE(voices.size(), 3); // the installed voices are in the catalogue too

        QSet<EngineSettings::Language> languages(settings->all_languages.cbegin(), settings->all_languages.cend());
        // The lookups use values built by hand, so they succeed by content alone. The second has
        // the same code with another name and must not be found, which shows that the name takes
        // part as well.
        QVERIFY(languages.contains(EngineSettings::Language{"fr", "French"}));
        QVERIFY(!languages.contains(EngineSettings::Language{"fr", "Français"}));
    }

    void packageList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");

        // Having no packages is a proper answer, while an answer without the packages key, further
        // down, is not one.
        QTest::newRow("empty list") << QByteArray(R"({"packages": []})") << true;
        QTest::newRow("complete") << QByteArray(
            R"({"packages": [{"id": "fr", "name": "French", "state": "ready", "error": "", "size_mb": 950, "done_mb": 950}]})")
                                  << true;
        // error is required text. A package without a problem carries an empty string, so both
        // leaving it out and null refuse the list, unlike the optional texts of the status.
        QTest::newRow("without error")
            << QByteArray(R"({"packages": [{"id": "fr", "name": "French", "state": "ready", "size_mb": 950, "done_mb": 950}]})")
            << false;
        QTest::newRow("error null") << QByteArray(
            R"({"packages": [{"id": "fr", "name": "French", "state": "ready", "error": null, "size_mb": 950, "done_mb": 950}]})")
                                    << false;
        QTest::newRow("size as text") << QByteArray(
            R"({"packages": [{"id": "fr", "name": "French", "state": "ready", "error": "", "size_mb": "950", "done_mb": 950}]})")
                                      << false;
        // One unreadable element refuses the whole list, so a caller does not receive a list that
        // is silently shorter than the one sent.
        QTest::newRow("null package") << QByteArray(R"({"packages": [null]})") << false;
        QTest::newRow("without packages") << QByteArray(R"({"items": []})") << false;
        QTest::newRow("packages an object") << QByteArray(R"({"packages": {}})") << false;
    }

    void packageList()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QCOMPARE(PackageList::decode(json).has_value(), readable);
    }

    // How the translator is paid: "credits" exactly, or something else; absent when not said.
    void claudeAccessWords_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<std::optional<ClaudeAccess>>("access");
        QTest::newRow("absent") << QByteArray() << std::optional<ClaudeAccess>();
        QTest::newRow("null") << QByteArray(R"("claude_access": null)") << std::optional<ClaudeAccess>();
        QTest::newRow("credits") << QByteArray(R"("claude_access": "credits")") << std::optional(ClaudeAccess::Credits);
        // Any text other than the exact word reads as Other and keeps the status readable. Absent
        // is a third state, so "not said" and "said something else" stay distinguishable.
        QTest::newRow("case matters") << QByteArray(R"("claude_access": "Credits")") << std::optional(ClaudeAccess::Other);
        QTest::newRow("own key") << QByteArray(R"("claude_access": "own_key")") << std::optional(ClaudeAccess::Other);
    }
    void claudeAccessWords()
    {
        QFETCH(QByteArray, member);
        QFETCH(std::optional<ClaudeAccess>, access);
        const std::optional<EngineStatus> read = EngineStatus::decode(status({}, member));
        QVERIFY(read);
        QCOMPARE(read->claude_access, access);
    }

    // A package's state is the engine's word, in its case; any other word reads, as unknown.
    void packageStates_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<PackageState>("state");
        QTest::newRow("ready") << "ready" << PackageState::Ready;
        QTest::newRow("downloading") << "downloading" << PackageState::Downloading;
        QTest::newRow("failed") << "failed" << PackageState::Failed;
        // Missing is one of the engine's own words. It does not mean that the state was left out,
        // and it is different from Unknown, which covers words that are not recognised.
        QTest::newRow("missing") << "missing" << PackageState::Missing;
        QTest::newRow("case matters") << "Ready" << PackageState::Unknown;
        QTest::newRow("a newer engine's word") << "paused" << PackageState::Unknown;
        QTest::newRow("empty") << "" << PackageState::Unknown;
    }
    void packageStates()
    {
        QFETCH(QString, word);
        QFETCH(PackageState, state);
        // Built through QJsonObject so that the row's word is quoted and escaped properly. The
        // sizes are whole numbers here, which the number fields accept.
        const QJsonObject package{{"id", "fr"},  {"name", "French"}, {"state", word},
                                  {"error", ""}, {"size_mb", 1},     {"done_mb", 0}};
        const auto list = PackageList::decode(QJsonDocument(QJsonObject{{"packages", QJsonArray{package}}}).toJson());
        QVERIFY(list);
        QCOMPARE(list->packages.first().state, state);
        // Still text: anything else is no package list.
        QVERIFY(!PackageList::decode(
            R"({"packages": [{"id": "fr", "name": "French", "state": 1, "error": "", "size_mb": 1, "done_mb": 0}]})"));
    }

    void packageListKeepsEngineOrder()
    {
        // The packages arrive as speech, de, al, which is sorted neither by id nor by name, so a
        // reader that reordered them would fail below. eta is a key the record does not name and
        // has to be skipped.
        const auto list = PackageList::decode(R"({"packages": [
            {"id": "speech", "name": "Speech recognition", "state": "downloading", "error": "", "size_mb": 1500.5, "done_mb": 312.25, "eta": 40},
            {"id": "de", "name": "German", "state": "failed", "error": "Disk full", "size_mb": 900, "done_mb": 0},
            {"id": "al", "name": "Albanian", "state": "missing", "error": "", "size_mb": 800, "done_mb": 0}]})");
        QVERIFY(list);
        QCOMPARE(list->packages.size(), 3);
        QCOMPARE(list->packages[0],
                 (PackageStatus{"speech", "Speech recognition", PackageState::Downloading, "", 1500.5, 312.25}));
        QCOMPARE(list->packages[1].state, PackageState::Failed);
        QCOMPARE(list->packages[2].state, PackageState::Missing);
        QCOMPARE(list->packages[1].error, QStringLiteral("Disk full"));
        QCOMPARE(list->packages[2].id, QStringLiteral("al"));

        // Two packages swapped, with nothing else changed, must give an unequal list. Position is
        // part of the value, so a new order from the engine counts as a change.
        PackageList reordered = *list;
        std::swap(reordered.packages[1], reordered.packages[2]);
        QVERIFY(!(reordered == *list));
    }

    void chunk_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");

        // The line is read from the feed message as it arrives, with type and other keys it does
        // not name. The readable row at the end has no type at all, so the record does not ask for
        // one.
        QTest::newRow("feed message with extra keys") << QByteArray(
            R"({"type": "chunk", "seq": 4, "en": "Welcome", "status": "captioned", "langs": {}, "speaker_id": 2, "debug": {"vad": [0.1]}})")
                                                      << true;
        // Each of these rows lacks or spoils one member of an otherwise readable line. en, langs
        // and status belong to the line from the start: one that is still pending sends an empty
        // langs object and does not leave it out.
        QTest::newRow("without en") << QByteArray(R"({"type": "chunk", "seq": 4, "status": "pending", "langs": {}})") << false;
        QTest::newRow("without langs") << QByteArray(R"({"type": "chunk", "seq": 4, "en": "x", "status": "pending"})") << false;
        QTest::newRow("langs null") << QByteArray(R"({"seq": 4, "en": "x", "status": "pending", "langs": null})") << false;
        QTest::newRow("seq with fraction") << QByteArray(R"({"seq": 4.5, "en": "x", "status": "pending", "langs": {}})")
                                           << false;
        QTest::newRow("seq as text") << QByteArray(R"({"seq": "4", "en": "x", "status": "pending", "langs": {}})") << false;
        QTest::newRow("meeting as number")
            << QByteArray(R"({"seq": 4, "meeting": 12, "en": "x", "status": "pending", "langs": {}})") << false;
        // An output inside langs is held to the same rules as the line. Without its status it is
        // unreadable, and that takes the whole line with it.
        QTest::newRow("output without status")
            << QByteArray(R"({"seq": 4, "en": "x", "status": "pending", "langs": {"fr": {"text": "y"}}})") << false;
        QTest::newRow("output condensed as 0") << QByteArray(
            R"({"seq": 4, "en": "x", "status": "pending", "langs": {"fr": {"text": "y", "status": "aired", "condensed": 0}}})")
                                               << false;
        // An empty text with a pending status is a valid output. Its optional members may be null,
        // just like those of the status record.
        QTest::newRow("output optional fields null") << QByteArray(
            R"({"seq": 4, "en": "x", "status": "pending", "langs": {"fr": {"text": "", "status": "pending", "note": null, "air_lag": null}}})")
                                                     << true;
    }

    void chunk()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QCOMPARE(Chunk::decode(json).has_value(), readable);
    }

    void chunkValues()
    {
        // Fills nearly every member with a different value, so that two fields mixed up in the
        // reader would show. audio_dur_s is written as a whole number on purpose and has to arrive
        // as 4.0.
        const auto line = Chunk::decode(R"({"type": "chunk", "seq": 9007199254740993, "meeting": "m-1", "audio_dur_s": 4,
            "stt_ms": 312.5, "cut_reason": "pause", "en": "Good morning", "src": "en", "status": "aired", "note": "",
            "wall_time": 1767261612.75, "langs": {
              "fr": {"text": "Bonjour", "status": "aired", "note": "sped up", "caption_lag": 2.5, "engine": "claude",
                     "air_lag": 4.25, "mt_ms": 800, "tts_ms": 120, "speed": 1.2, "condensed": true},
              "en": {"text": "Good morning", "status": "captioned", "engine": "original"}}})");
        QVERIFY(line);
        QCOMPARE(line->seq, qint64(9007199254740993LL));
        QCOMPARE(line->meeting, std::optional<QString>(QStringLiteral("m-1")));
        QCOMPARE(line->audio_dur_s, std::optional<double>(4.0));
        QCOMPARE(line->wall_time, std::optional<double>(1767261612.75));
        QCOMPARE(line->en, QStringLiteral("Good morning"));
        QCOMPARE(line->langs.size(), 2);
        // The values stand in the order of the record's fields, so a field added or moved there
        // has to be followed here. Comparing the whole output checks its ten fields at once.
        const Chunk::Out expected{
            "Bonjour", LineStatus::Aired, QStringLiteral("sped up"), 2.5, QStringLiteral("claude"), 4.25, 800.0, 120.0, 1.2,
            true};
        QCOMPARE(line->langs.value("fr"), expected);
        const Chunk::Out &original = line->langs["en"];
        QCOMPARE(original.engine, std::optional<QString>(QStringLiteral("original")));
        // The output for en names only its text, status and engine. The others must stay absent;
        // the note and the numbers of the fr output next to it must not carry over.
        QVERIFY(!original.note && !original.caption_lag && !original.air_lag && !original.condensed);

        // The line whose seq differs by one above 2^53 is another line.
        const auto next = Chunk::decode(R"({"seq": 9007199254740992, "en": "", "status": "pending", "langs": {}})");
        QVERIFY(next);
        // Read through a double, 9007199254740993 would round to this same number, and two
        // different lines would count as one.
        QCOMPARE(next->seq, qint64(9007199254740992LL));
        QVERIFY(next->seq != line->seq);
        QVERIFY(next->langs.isEmpty());
    }

    void logLineFromMessage_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<QString>("text");

        // A log message is read more leniently than the records above: members that are missing or
        // of the wrong type do not make it unreadable but fall back to an empty text and the level
        // Other.
        QTest::newRow("level and text") << QByteArray(R"({"type": "log", "level": "warn", "text": "GPU busy"})")
                                        << LogLevel::Warning << QStringLiteral("GPU busy");
        QTest::newRow("error") << QByteArray(R"({"type": "log", "level": "error", "text": ""})") << LogLevel::Error
                               << QString();
        QTest::newRow("neither") << QByteArray(R"({"type": "log"})") << LogLevel::Other << QString();
        QTest::newRow("not text") << QByteArray(R"({"type": "log", "level": 3, "text": ["a"]})") << LogLevel::Other
                                  << QString();
        QTest::newRow("the level's case matters")
            << QByteArray(R"({"type": "log", "level": "ERROR", "text": ""})") << LogLevel::Other << QString();
        // The type stands last, behind a nested object and a null. The message must be recognised
        // whatever the order of its members, and the nested values have to be stepped over
        // correctly.
        QTest::newRow("objects and null") << QByteArray(R"({"level": {"a": [1, "b"]}, "text": null, "type": "log"})")
                                          << LogLevel::Other << QString();
        QTest::newRow("repeated member, last counts")
            << QByteArray(R"({"type": "log", "text": "first", "level": "warn", "text": "second"})") << LogLevel::Warning
            << QStringLiteral("second");
        QTest::newRow("escaped text") << QByteArray("{\"type\": \"log\", \"text\": \"caf\\u00e9 \\\"ok\\\"\"}")
                                      << LogLevel::Other << QStringLiteral("café \"ok\"");
    }

    // Read as the feed reads it.
    void logLineFromMessage()
    {
        QFETCH(QByteArray, message);
        QFETCH(LogLevel, level);
        QFETCH(QString, text);
        // A fresh transcript for each row means that its first log line is the one just handled.
        // handle() reports through log whether the message changed the log, and that has to hold
        // even for a message with neither level nor text.
        Transcript transcript;
        QVERIFY(transcript.handle(message).log);
        const LogLine &line = transcript.log().first();
        QCOMPARE(line.level, level);
        QCOMPARE(line.text, text);
        // The message carries no id, so the line has to get one when it is made.
        QVERIFY(!line.id.isNull());
    }

    void logLinesWithEqualTextStaySeparate()
    {
        // The two lines are given the same level and text, so only the id can tell them apart.
        // Without it, a repeated message would look like the one before it.
        const LogLine first = LogLine::create(std::nullopt, QStringLiteral("tick"));
        const LogLine second = LogLine::create(std::nullopt, QStringLiteral("tick"));
        QCOMPARE(first.text, second.text);
        QVERIFY(first.id != second.id);
        QVERIFY(!(first == second));
        // A copy keeps the id and so stays equal to its source. Identity belongs to the line that
        // was created and not to the object in memory.
        const LogLine copy = first;
        QVERIFY(copy == first);
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included here, after the class is complete.
VORLUNE_TEST_MAIN(TestEngineRecords)
#include "tst_enginerecords.moc"
