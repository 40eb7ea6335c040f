#include "engine/Transcript.h"

#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

QByteArray chunkMessage(qint64 seq, const QString &meeting = {}, const QString &text = QStringLiteral("heard"))
{
    QJsonObject message{{"type", "chunk"}, {"seq", seq}, {"en", text}, {"status", "done"},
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
        QTest::newRow("smaller seq of the meeting is new, no reset")
            << true << qint64(5) << "m1" << QList<qint64>{5, 40, 39, 38} << "m1";
        QTest::newRow("update keeps its place") << true << qint64(39) << "m1" << held << "m1";
        QTest::newRow("other meeting is dropped") << true << qint64(41) << "m2" << held << "m1";
        QTest::newRow("no meeting, smaller seq restarts") << false << qint64(5) << QString() << QList<qint64>{5} << QString();
        QTest::newRow("no meeting, same seq replaces") << false << qint64(40) << QString() << held << QString();
        QTest::newRow("no meeting, next seq in front")
            << false << qint64(41) << QString() << QList<qint64>{41, 40, 39, 38} << QString();
        QTest::newRow("empty meeting counts as none")
            << false << qint64(5) << QString("") << QList<qint64>{5} << QString();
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
        QTest::newRow("chunk seq as text") << QByteArray(R"({"type": "chunk", "seq": "41", "en": "x", "status": "done", "langs": {}})");
        QTest::newRow("chunk langs with null") << QByteArray(R"({"type": "chunk", "seq": 41, "en": "x", "status": "done", "langs": {"fr": null}})");
        QTest::newRow("meeting id is a number") << QByteArray(R"({"type": "meeting", "meeting": 7, "targets": ["es"]})");
        QTest::newRow("meeting without id") << QByteArray(R"({"type": "meeting", "targets": ["es"]})");
        QTest::newRow("meeting id null") << QByteArray(R"({"type": "meeting", "meeting": null})");
        QTest::newRow("chunk type after a broken line") << QByteArray(R"({"seq": 41.5, "en": "x", "status": "done", "langs": {}, "type": "chunk"})");
        QTest::newRow("chunk cut short") << QByteArray(R"({"type": "chunk", "seq": 41, "en": "x", "status": "done", "langs": {})");
        QTest::newRow("trailing text") << QByteArray(R"({"type": "log", "text": "x"} {"type": "log"})");
    }

    void unreadableMessagesChangeNothing()
    {
        QFETCH(QByteArray, message);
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
        QVERIFY(changes.meetingID && changes.chunks && !changes.meetingTargets);
        QCOMPARE(transcript.meetingID(), std::optional<QString>("m2"));
        QVERIFY(transcript.chunks().isEmpty());
        QCOMPARE(transcript.meetingTargets(), (QStringList{"es", "pt"}));

        // Targets of another shape count as none.
        transcript.handle(R"({"type": "meeting", "meeting": "m2", "targets": ["es", 5]})");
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
        transcript.handle(R"({"type": "log"})");
        QCOMPARE(transcript.log().first().level, QString("info"));
        QCOMPARE(transcript.log().first().text, QString());

        for (int i = 1; i <= 200; ++i)
            transcript.handle(QJsonDocument(QJsonObject{{"type", "log"}, {"level", "warn"}, {"text", QString::number(i)}})
                                  .toJson(QJsonDocument::Compact));
        QCOMPARE(transcript.log().size(), 200);
        QCOMPARE(transcript.log().first().text, QString("200"));
        QCOMPARE(transcript.log().last().text, QString("1")); // the level-less first line was dropped
        QCOMPARE(transcript.log().first().level, QString("warn"));

        // Equal texts stay separate lines.
        transcript.handle(R"({"type": "log", "text": "same"})");
        transcript.handle(R"({"type": "log", "text": "same"})");
        QVERIFY(transcript.log().at(0).id != transcript.log().at(1).id);
        QCOMPARE(transcript.log().size(), 200);
    }
};

VORLUNE_TEST_MAIN(TestTranscript)
#include "tst_transcript.moc"
