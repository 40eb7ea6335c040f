/*
 * Checks how a Transcript turns JSON messages, passed one at a time to handle(), into a
 * newest-first list of chunk lines, a current meeting with its target languages, and a log. The
 * tests read the state back through the accessors and, where it matters, the change flags that
 * handle() returns. Between them they cover merging by sequence number and meeting, messages that
 * must leave no trace, and the limits on line count, text length and total bytes. Each test builds
 * its own Transcript, so none depends on another's order.
 */
#include "engine/Transcript.h"

#include "TestEnvironment.h"

#include "base/InputLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

// Builds a chunk message as compact JSON. A null meeting leaves the key out, while an empty but
// non-null one is still written, and the merging test needs both forms. The text goes into "en"
// only; the French entry is the same in each message.
QByteArray chunkMessage(qint64 seq, const QString &meeting = {}, const QString &text = QStringLiteral("heard"))
{
    QJsonObject message{{"type", "chunk"},
                        {"seq", seq},
                        {"en", text},
                        {"status", "done"},
                        {"langs", QJsonObject{{"fr", QJsonObject{{"text", "entendu"}, {"status", "aired"}}}}}};
    if (!meeting.isNull())
        message.insert("meeting", meeting);
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QList<qint64> seqs(const Transcript &transcript)
{
    QList<qint64> result;
    for (const Chunk &chunk : transcript.chunks())
        result.append(chunk.seq);
    return result;
}

// A transcript holding lines 38, 39, 40 (newest first: 40, 39, 38) of meeting "m1", or of no meeting.
Transcript heldLines(bool withMeeting)
{
    Transcript transcript;
    if (withMeeting)
        transcript.newMeeting("m1", QStringList{"fr"});
    // Fed in rising order, since each new line goes in front: 38, then 39, 38, then 40, 39, 38. In
    // falling order the lines without a meeting would restart the list at each smaller number.
    for (qint64 seq : {38, 39, 40})
        transcript.handle(chunkMessage(seq, withMeeting ? QStringLiteral("m1") : QString()));
    return transcript;
}

} // namespace

class TestTranscript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chunkMerging_data()
    {
        QTest::addColumn<bool>("heldWithMeeting");
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<QString>("meeting"); // null: the message has no "meeting"
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<QString>("expectedMeeting");

        const QList<qint64> held{40, 39, 38};
        QTest::newRow("new line goes in front") << true << qint64(41) << "m1" << QList<qint64>{41, 40, 39, 38} << "m1";
        // The number 5 has two outcomes. Within a known meeting it is just another unseen line and
        // goes in front of 40; the rows without a meeting take a number below the held ones as a
        // restart and keep only 5.
        QTest::newRow("smaller seq of the meeting is new, no reset")
            << true << qint64(5) << "m1" << QList<qint64>{5, 40, 39, 38} << "m1";
        QTest::newRow("update keeps its place") << true << qint64(39) << "m1" << held << "m1";
        QTest::newRow("other meeting is dropped") << true << qint64(41) << "m2" << held << "m1";
        QTest::newRow("no meeting, smaller seq restarts") << false << qint64(5) << QString() << QList<qint64>{5} << QString();
        QTest::newRow("no meeting, same seq replaces") << false << qint64(40) << QString() << held << QString();
        QTest::newRow("no meeting, next seq in front")
            << false << qint64(41) << QString() << QList<qint64>{41, 40, 39, 38} << QString();
        QTest::newRow("empty meeting counts as none") << false << qint64(5) << QString("") << QList<qint64>{5} << QString();
        QTest::newRow("first meeting id adopted, lines kept")
            << false << qint64(41) << "m9" << QList<qint64>{41, 40, 39, 38} << "m9";
    }

    void chunkMerging()
    {
        QFETCH(bool, heldWithMeeting);
        QFETCH(qint64, seq);
        QFETCH(QString, meeting);
        QFETCH(QList<qint64>, expected);
        QFETCH(QString, expectedMeeting);

        Transcript transcript = heldLines(heldWithMeeting);
        transcript.handle(chunkMessage(seq, meeting, QStringLiteral("newest words")));
        QCOMPARE(seqs(transcript), expected);
        QCOMPARE(transcript.meetingID().value_or(QString()), expectedMeeting);
        const bool applied = expected.contains(seq) && (meeting.isEmpty() || meeting == expectedMeeting);
        const auto it = std::find_if(transcript.chunks().begin(), transcript.chunks().end(),
                                     [&](const Chunk &c) { return c.seq == seq; });
        QCOMPARE(it != transcript.chunks().end() && it->en == "newest words", applied);
    }

    void unreadableMessagesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not JSON") << QByteArray("not json");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("no type") << QByteArray(R"({"seq": 41, "en": "x", "status": "done", "langs": {}})");
        QTest::newRow("type not text") << QByteArray(R"({"type": 3})");
        QTest::newRow("unknown type") << QByteArray(R"({"type": "weather"})");
        QTest::newRow("chunk without en") << QByteArray(R"({"type": "chunk", "seq": 41, "status": "done", "langs": {}})");
        QTest::newRow("chunk seq as text")
            << QByteArray(R"({"type": "chunk", "seq": "41", "en": "x", "status": "done", "langs": {}})");
        QTest::newRow("chunk langs with null")
            << QByteArray(R"({"type": "chunk", "seq": 41, "en": "x", "status": "done", "langs": {"fr": null}})");
        QTest::newRow("meeting id is a number") << QByteArray(R"({"type": "meeting", "meeting": 7, "targets": ["es"]})");
        QTest::newRow("meeting without id") << QByteArray(R"({"type": "meeting", "targets": ["es"]})");
        QTest::newRow("meeting id null") << QByteArray(R"({"type": "meeting", "meeting": null})");
        QTest::newRow("chunk type after a broken line")
            << QByteArray(R"({"seq": 41.5, "en": "x", "status": "done", "langs": {}, "type": "chunk"})");
        QTest::newRow("chunk cut short")
            << QByteArray(R"({"type": "chunk", "seq": 41, "en": "x", "status": "done", "langs": {})");
        // The first object alone would be a valid log line, so the empty-log check shows that the
        // text after it spoils the whole message.
        QTest::newRow("trailing text") << QByteArray(R"({"type": "log", "text": "x"} {"type": "log"})");
    }

    void unreadableMessagesChangeNothing()
    {
        QFETCH(QByteArray, message);
        // Starts from a filled state, so that a reset, an added line or replaced languages would
        // all be seen. The chunk rows use numbers that are not held, and the meeting rows with
        // targets name "es" while "fr" is held.
        Transcript transcript = heldLines(true);
        const Transcript::Changes changes = transcript.handle(message);
        QVERIFY(!changes.chunks && !changes.meetingID && !changes.meetingTargets && !changes.log);
        QCOMPARE(seqs(transcript), (QList<qint64>{40, 39, 38}));
        QCOMPARE(transcript.meetingID(), std::optional<QString>("m1"));
        QCOMPARE(transcript.meetingTargets(), QStringList{"fr"});
        QVERIFY(transcript.log().isEmpty());
    }

    void chunkCapKeepsNewest300()
    {
        Transcript transcript;
        for (qint64 seq = 1; seq <= 301; ++seq)
            transcript.handle(chunkMessage(seq, "m1"));
        QCOMPARE(transcript.chunks().size(), 300);
        QCOMPARE(transcript.chunks().first().seq, 301);
        QCOMPARE(transcript.chunks().last().seq, 2);

        // Updating a held line at the cap drops nothing.
        transcript.handle(chunkMessage(2, "m1", "updated"));
        QCOMPARE(transcript.chunks().size(), 300);
        QCOMPARE(transcript.chunks().last().seq, 2);
        QCOMPARE(transcript.chunks().last().en, QString("updated"));
    }

    void meetingMessages()
    {
        Transcript transcript = heldLines(true);

        // Same id with new targets: languages replaced, lines kept.
        Transcript::Changes changes = transcript.handle(R"({"type": "meeting", "meeting": "m1", "targets": ["es", "pt"]})");
        QVERIFY(changes.meetingTargets && !changes.chunks && !changes.meetingID);
        QCOMPARE(transcript.meetingTargets(), (QStringList{"es", "pt"}));
        QCOMPARE(transcript.chunks().size(), 3);

        // New id without targets: a new transcript, the languages stay.
        changes = transcript.handle(R"({"type": "meeting", "meeting": "m2"})");
        // The chunk flag is set as well because the new id empties a list of three lines; the
        // language flag is not, since no targets came.
        QVERIFY(changes.meetingID && changes.chunks && !changes.meetingTargets);
        QCOMPARE(transcript.meetingID(), std::optional<QString>("m2"));
        QVERIFY(transcript.chunks().isEmpty());
        QCOMPARE(transcript.meetingTargets(), (QStringList{"es", "pt"}));

        // Targets of another shape count as none.
        transcript.handle(R"({"type": "meeting", "meeting": "m2", "targets": ["es", 5]})");
        // The whole list is refused for one bad entry; had it been taken in part, the languages
        // would now read just "es".
        QCOMPARE(transcript.meetingTargets(), (QStringList{"es", "pt"}));
        transcript.handle(R"({"type": "meeting", "meeting": "m2", "targets": {"es": true}})");
        QCOMPARE(transcript.meetingTargets(), (QStringList{"es", "pt"}));

        // The type may come last.
        changes = transcript.handle(R"({"targets": ["it"], "meeting": "m2", "type": "meeting"})");
        QVERIFY(changes.meetingTargets);
        QCOMPARE(transcript.meetingTargets(), QStringList{"it"});

        // The old meeting's lines are now another meeting's.
        transcript.handle(chunkMessage(41, "m1"));
        QVERIFY(transcript.chunks().isEmpty());
        transcript.handle(chunkMessage(1, "m2"));
        QCOMPARE(seqs(transcript), QList<qint64>{1});
    }

    void logLines()
    {
        Transcript transcript;
        // A log message needs neither level nor text: the missing level becomes Other and the
        // missing text an empty string, unlike a chunk, which is dropped without its "en".
        transcript.handle(R"({"type": "log"})");
        QCOMPARE(transcript.log().first().level, LogLevel::Other);
        QCOMPARE(transcript.log().first().text, QString());

        for (int i = 1; i <= 200; ++i)
            transcript.handle(QJsonDocument(QJsonObject{{"type", "log"}, {"level", "warn"}, {"text", QString::number(i)}})
                                  .toJson(QJsonDocument::Compact));
        QCOMPARE(transcript.log().size(), 200);
        QCOMPARE(transcript.log().first().text, QString("200"));
        QCOMPARE(transcript.log().last().text, QString("1")); // the level-less first line was dropped
        QCOMPARE(transcript.log().first().level, LogLevel::Warning);

        // Equal texts stay separate lines.
        transcript.handle(R"({"type": "log", "text": "same"})");
        transcript.handle(R"({"type": "log", "text": "same"})");
        QVERIFY(transcript.log().at(0).id != transcript.log().at(1).id);
        QCOMPARE(transcript.log().size(), 200);
    }

    void textsAreCutOnArrival_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("held");
        const qsizetype limit = InputLimits::shownTextChars;
        const QString fits(limit, QLatin1Char('a'));
        QTest::newRow("at the limit") << fits << fits;
        // The mark 0x2026, an ellipsis, counts towards the limit. With a limit of 10, a text of 11
        // characters would become its first 9 plus the mark.
        QTest::newRow("one past the limit") << fits + QLatin1Char('b') << fits.first(limit - 1) + QChar(0x2026);
        QTest::newRow("a million characters")
            << QString(1000000, QLatin1Char('c')) << QString(limit - 1, QLatin1Char('c')) + QChar(0x2026);
        // A character outside the basic plane is never cut in half.
        const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(limit);
        // With a limit of 10, the mark leaves room for 9 units, which would end in the middle of a
        // two-unit character; so 8 are kept, four whole characters. This expected value relies on
        // the limit being even.
        QTest::newRow("two-unit characters") << faces << faces.first(limit - 2) + QChar(0x2026);
    }

    void textsAreCutOnArrival()
    {
        QFETCH(QString, text);
        QFETCH(QString, held);
        Transcript transcript;
        // The same text goes into each free-text field, so a field that misses the cut shows up in
        // its own comparison below.
        const QJsonObject out{{"text", text}, {"status", "failed"}, {"note", text}, {"engine", text}};
        transcript.handle(QJsonDocument(QJsonObject{{"type", "chunk"},
                                                    {"seq", 1},
                                                    {"en", text},
                                                    {"status", "skipped"},
                                                    {"note", text},
                                                    {"langs", QJsonObject{{"fr", out}}}})
                              .toJson(QJsonDocument::Compact));
        QCOMPARE(transcript.chunks().size(), 1);
        const Chunk &chunk = transcript.chunks().first();
        QCOMPARE(chunk.en, held);
        QCOMPARE(chunk.note, std::optional<QString>(held));
        QCOMPARE(chunk.langs.value("fr").text, held);
        QCOMPARE(chunk.langs.value("fr").note, std::optional<QString>(held));
        QCOMPARE(chunk.langs.value("fr").engine, std::optional<QString>(held));

        transcript.handle(
            QJsonDocument(QJsonObject{{"type", "log"}, {"level", "error"}, {"text", text}}).toJson(QJsonDocument::Compact));
        QCOMPARE(transcript.log().first().text, held);
    }

    // However large the lines, the lists hold a bounded amount: the oldest lines go first, the
    // newest always stays, and a line that grows in an update counts with its new size.
    void listsAreBoundedBySize()
    {
        const QString longText(InputLimits::shownTextChars, QLatin1Char('t'));
        const qsizetype textBytes = longText.size() * qsizetype(sizeof(QChar));
        // A line holds 41 long texts by default, 40 languages and "en", which is where the 41 in
        // perLine comes from. The keys must differ, as a repeated key in a QJsonObject would
        // replace the entry before it.
        const auto bigLine = [&](qint64 seq, int languages = 40) {
            QJsonObject langs;
            for (int i = 0; i < languages; ++i)
                langs.insert(QStringLiteral("l%1").arg(i), QJsonObject{{"text", longText}, {"status", "aired"}});
            return QJsonDocument(QJsonObject{{"type", "chunk"},
                                             {"seq", seq},
                                             {"meeting", "m1"},
                                             {"en", longText},
                                             {"status", "done"},
                                             {"langs", langs}})
                .toJson(QJsonDocument::Compact);
        };

        Transcript transcript;
        for (qint64 seq = 1; seq <= 100; ++seq)
            transcript.handle(bigLine(seq));
        const qsizetype perLine = 41 * textBytes;
        const qsizetype held = transcript.chunks().size();
        // This check and the next one bracket the count. With 100 bytes per line and a budget of
        // 1000, 9 held lines pass both: 900 fits, and 10 * 100 * 11 / 10 is 1100. With 8 held the
        // second gives 990 and fails. Multiplying before dividing keeps 11 / 10 from being rounded
        // down to 1.
        QVERIFY2(held * perLine <= InputLimits::transcriptBytes, qPrintable(QString::number(held)));
        // Not cut further than the budget asks (what a line holds besides its texts is small).
        QVERIFY2((held + 1) * perLine * 11 / 10 > InputLimits::transcriptBytes, qPrintable(QString::number(held)));
        QCOMPARE(transcript.chunks().first().seq, 100);
        QCOMPARE(transcript.chunks().last().seq, 100 - held + 1);

        // A held line updated to a larger one pushes older lines out.
        transcript.handle(bigLine(100, 120));
        // The line now holds 121 long texts instead of 41, nearly three times as much. An update
        // keeps its place, so it stays in front and the room has to come from the older end.
        QCOMPARE(transcript.chunks().first().seq, 100);
        QVERIFY(transcript.chunks().size() < held);

        // Small lines after big ones: the big ones go out of date, and the count bounds again.
        for (qint64 seq = 101; seq <= 400; ++seq)
            transcript.handle(chunkMessage(seq, "m1"));
        QCOMPARE(transcript.chunks().size(), Transcript::maxChunks);
        QCOMPARE(transcript.chunks().last().seq, 101);

        // A single line past the whole budget still shows, alone.
        QJsonObject many;
        // Puts 1200 long texts into one line. Dropping lines for size has to stop at the newest
        // one, or the list would end up empty here.
        for (int i = 0; i < 1200; ++i)
            many.insert(QStringLiteral("m%1").arg(i), QJsonObject{{"text", longText}, {"status", "aired"}});
        transcript.handle(
            QJsonDocument(
                QJsonObject{
                    {"type", "chunk"}, {"seq", 500}, {"meeting", "m1"}, {"en", "x"}, {"status", "done"}, {"langs", many}})
                .toJson(QJsonDocument::Compact));
        QCOMPARE(seqs(transcript), QList<qint64>{500});

        // The number lands past the limit, so it is cut off again and each text ends in the mark.
        // That keeps every text at textBytes, which the two bounds below count on.
        for (int i = 0; i < 200; ++i)
            transcript.handle(QJsonDocument(QJsonObject{{"type", "log"}, {"text", longText + QString::number(i)}})
                                  .toJson(QJsonDocument::Compact));
        const qsizetype lines = transcript.log().size();
        QVERIFY2(lines * textBytes <= InputLimits::logBytes, qPrintable(QString::number(lines)));
        QVERIFY2((lines + 1) * textBytes * 11 / 10 > InputLimits::logBytes, qPrintable(QString::number(lines)));
        QVERIFY(transcript.log().first().text.endsWith(QChar(0x2026)));
    }
};

VORLUNE_TEST_MAIN(TestTranscript)
#include "tst_transcript.moc"
