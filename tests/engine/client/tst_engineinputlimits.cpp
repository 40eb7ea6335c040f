// What the console takes in from the engine is bounded, whatever the engine sends: an HTTP
// answer past the size limit is refused (also when its length is not announced), a record with
// too many entries is unreadable, a feed message past the limit ends the connection (which comes
// back, and the meeting's messages flow again), and the log and transcript hold a bounded amount.

#include "ClientTesting.h"
#include "TestEnvironment.h"

#include "base/InputLimits.h"
#include "base/TimeScale.h"

#include <QDir>
#include <QSaveFile>

#include <memory>

using namespace ClientTesting;

namespace {
// A JSON object of exactly `size` bytes: the members given, then a "pad" text filling the rest.
QByteArray paddedObject(const QByteArray &members, qint64 size)
{
    QByteArray object = "{" + members + (members.isEmpty() ? "" : ",") + "\"pad\":\"";
    const qint64 fill = size - object.size() - 2;
    if (fill < 0)
        qFatal("paddedObject: too small");
    object += QByteArray(fill, 'x') + "\"}";
    return object;
}

// A file in the stand-in's control folder that a route can answer with.
void prepareBody(const QString &name, const QByteArray &body)
{
    QDir().mkpath(StandinEngine::folder());
    QSaveFile file(StandinEngine::folder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a prepared body");
    file.write(body);
    if (!file.commit())
        qFatal("cannot write a prepared body");
}

QJsonObject route(const QString &path, const QJsonObject &answer)
{
    return {{"routes", QJsonObject{{path, answer}}}};
}

// One raw frame on the feed: the JSON text {"type": "log", "text": "xx…"} of `size` bytes, in
// the given number of frames of (nearly) equal length.
QList<QJsonObject> logFrames(qint64 size, int frames = 1)
{
    const QByteArray head = R"({"type":"log","level":"warn","text":")";
    const QByteArray tail = R"("})";
    const qint64 fill = size - head.size() - tail.size();
    QList<QJsonObject> result;
    qint64 given = 0;
    for (int i = 0; i < frames; ++i) {
        const qint64 share = i == frames - 1 ? fill - given : fill / frames;
        QJsonArray payload;
        if (i == 0)
            payload.append(QString::fromLatin1(head));
        payload.append(QJsonArray{"x", share});
        if (i == frames - 1)
            payload.append(QString::fromLatin1(tail));
        given += share;
        result.append({{"opcode", i == 0 ? 1 : 0}, {"fin", i == frames - 1}, {"payload", payload}});
    }
    return result;
}

bool sendRaw(const Engine &engine, const QJsonObject &frame)
{
    return control(engine.client().port(), QStringLiteral("standin/feed/raw"), frame).value(QStringLiteral("delivered")).toInt()
        > 0;
}

qsizetype logTextBytes(const QList<LogLine> &lines)
{
    qsizetype bytes = 0;
    for (const LogLine &line : lines)
        bytes += line.text.size() * qsizetype(sizeof(QChar));
    return bytes;
}

qsizetype chunkTextBytes(const QList<Chunk> &chunks)
{
    qsizetype bytes = 0;
    for (const Chunk &chunk : chunks) {
        bytes += chunk.en.size() * qsizetype(sizeof(QChar));
        for (const Chunk::Out &out : chunk.langs)
            bytes += out.text.size() * qsizetype(sizeof(QChar));
    }
    return bytes;
}

// A status whose translate table has `entries` languages.
QByteArray statusWithLanguages(qsizetype entries)
{
    QByteArray translate;
    for (qsizetype i = 0; i < entries; ++i)
        translate += (i ? "," : "") + QByteArray("\"l") + QByteArray::number(i) + "\":{\"claude\":{\"state\":\"ready\"}}";
    return R"({"pipeline":{"running":false},"translate":{)" + translate
        + R"(},"engine":{},"listeners":{"stream":0,"captions":0}})";
}
}

class TestEngineInputLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TimeScale::setFactor(0.05);
        StandinEngine::reset();
    }

    void cleanup()
    {
        if (m_engine)
            m_engine->stop();
        m_engine.reset();
    }

    void oversizedAnswersAreRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("readable");
        const qint64 limit = InputLimits::engineAnswerBytes;
        QTest::newRow("at the limit") << limit << false << true;
        QTest::newRow("one byte past the limit") << limit + 1 << false << false;
        QTest::newRow("at the limit, length not announced") << limit << true << true;
        QTest::newRow("one byte past, length not announced") << limit + 1 << true << false;
        QTest::newRow("far past the limit, length not announced") << 6 * limit << true << false;
    }

    // GET and POST alike; the engine goes on answering afterwards.
    void oversizedAnswersAreRefused()
    {
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(bool, readable);
        Engine &engine = running();
        prepareBody(QStringLiteral("large.json"), paddedObject(R"("detail":"large")", size));
        const QJsonObject answer{{"body_file", "large.json"}, {"chunked", chunked}};
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"api/glossary", answer}, {"api/test-voice", answer}}}});

        const Outcome<QJsonObject> got = run(engine.client().glossary(QStringLiteral("fr")));
        QCOMPARE(got.isDone(), readable);
        if (readable)
            QCOMPARE(got.value().value("detail").toString(), QStringLiteral("large"));
        else
            QVERIFY(got.isUnknown());

        // A command whose answer is too large may have been carried out.
        const Outcome<> posted = run(engine.client().playTestSentence());
        QCOMPARE(posted.isDone(), readable);
        if (!readable) {
            QVERIFY(posted.isUnknown());
            QCOMPARE(posted.problem()->text, QStringLiteral("The translation engine sent an answer too large to read."));
        }

        StandinEngine::setBehaviour({});
        QVERIFY(run(engine.client().playTestSentence()).isDone());
        QCOMPARE(engine.state(), Engine::State::running());
    }

    void oversizedStatusIsUnreadable_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length announced") << false;
        QTest::newRow("length not announced") << true;
    }

    // A status past the limit is unreadable: the engine counts as not answering and keeps its last
    // status; the poll goes on (each request follows the end of the one before), and the next
    // readable status ends it.
    void oversizedStatusIsUnreadable()
    {
        QFETCH(bool, chunked);
        Engine &engine = running();
        QTRY_VERIFY(engine.status());
        const std::optional<EngineStatus> status = engine.status();
        prepareBody(
            QStringLiteral("status.json"),
            paddedObject(R"("pipeline":{"running":false},"translate":{},"engine":{},"listeners":{"stream":0,"captions":0})",
                         2 * InputLimits::engineAnswerBytes));
        StandinEngine::setBehaviour(route(QStringLiteral("api/status"), {{"body_file", "status.json"}, {"chunked", chunked}}));
        QTRY_VERIFY_WITH_TIMEOUT(engine.notAnswering(), 20000);
        const qsizetype polls = requestsTo(QStringLiteral("GET"), QStringLiteral("api/status")).size();
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(QStringLiteral("GET"), QStringLiteral("api/status")).size() >= polls + 5, 30000);
        QVERIFY(engine.notAnswering());
        QCOMPARE(engine.status(), status);
        QCOMPARE(engine.state(), Engine::State::running());
        StandinEngine::setBehaviour({});
        QTRY_VERIFY_WITH_TIMEOUT(!engine.notAnswering(), 20000);
    }

    void recordEntriesAreBounded_data()
    {
        QTest::addColumn<qsizetype>("entries");
        QTest::addColumn<bool>("readable");
        QTest::newRow("at the limit") << InputLimits::recordEntries << true;
        QTest::newRow("one past the limit") << InputLimits::recordEntries + 1 << false;
    }

    void recordEntriesAreBounded()
    {
        QFETCH(qsizetype, entries);
        QFETCH(bool, readable);
        const std::optional<EngineStatus> status = EngineStatus::decode(statusWithLanguages(entries));
        QCOMPARE(status.has_value(), readable);
        if (status)
            QCOMPARE(status->translate.size(), entries);

        QByteArray devices;
        for (qsizetype i = 0; i < entries; ++i)
            devices += (i ? "," : "") + QByteArray("{\"name\":\"in ") + QByteArray::number(i) + "\",\"channels\":2}";
        const QByteArray settings =
            R"({"settings":{"languages":[],"audio":{"input_device":"","input_channel":0,"input_gain":1},)"
            R"("tts":{"engine":"","voice":"","rate":0,"volume":1},"translate":{"claude_model":""},)"
            R"("voices":{},"server":{}},"devices":[)"
            + devices + R"(],"voices":{},"voice_catalog":{},"all_languages":[]})";
        const std::optional<EngineSettings> snapshot = EngineSettings::decode(settings);
        QCOMPARE(snapshot.has_value(), readable);
        if (snapshot)
            QCOMPARE(snapshot->devices.size(), entries);
    }

    void feedMessagesPastTheLimit_data()
    {
        QTest::addColumn<QList<QJsonObject>>("frames");
        QTest::addColumn<bool>("delivered");
        const qint64 limit = InputLimits::feedMessageBytes;
        QTest::newRow("at the limit") << logFrames(limit) << true;
        QTest::newRow("one byte past the limit") << logFrames(limit + 1) << false;
        QTest::newRow("past the limit in three frames") << logFrames(2 * limit, 3) << false;
        // Only the header comes: the announced length alone ends the connection.
        QTest::newRow("a header announcing 2^62 bytes")
            << QList<QJsonObject>{{{"opcode", 1}, {"payload", QJsonArray{"{\"type\""}}, {"announce", qint64(1) << 62}}}
            << false;
    }

    void feedMessagesPastTheLimit()
    {
        QFETCH(QList<QJsonObject>, frames);
        QFETCH(bool, delivered);
        Engine &engine = running();
        QSignalSpy logChanged(&engine, &Engine::logChanged);
        for (const QJsonObject &frame : frames)
            QVERIFY(sendRaw(engine, frame));

        if (delivered) {
            QTRY_COMPARE(logChanged.size(), 1);
            const QString text = engine.log().first().text;
            QCOMPARE(text.size(), InputLimits::shownTextChars);
            QCOMPARE(text.back(), QChar(0x2026));
            QVERIFY(text.startsWith(QStringLiteral("xxxx")));
        } else {
            // The connection ended and a new one opened; the oversized message never arrived.
            QTRY_VERIFY_WITH_TIMEOUT(feedEvents(QStringLiteral("open")).size() >= 2, 20000);
            QVERIFY(feedConnected(engine));
            QVERIFY(engine.log().isEmpty());
        }
        // The feed carries the engine's messages as before.
        QVERIFY(push(engine, {QJsonObject{{"type", "log"}, {"text", "still here"}}}));
        QTRY_VERIFY(!engine.log().isEmpty() && engine.log().first().text == QStringLiteral("still here"));
        QCOMPARE(engine.state(), Engine::State::running());
    }

    // Many large messages: every text is cut on arrival, and the lists stay within their budgets.
    void longMessagesKeepMemoryBounded()
    {
        Engine &engine = running();
        const int lines = 150;
        const qint64 size = InputLimits::feedMessageBytes - 1024;
        for (int i = 0; i < lines; ++i)
            QVERIFY(sendRaw(engine, logFrames(size).first()));
        QJsonArray chunks;
        QJsonObject langs;
        const QString text(20000, QLatin1Char('y'));
        for (const char *code : {"fr", "es", "pt", "de", "it", "nl", "sv", "pl", "ro", "cs"})
            langs.insert(QLatin1String(code), QJsonObject{{"text", text}, {"status", "aired"}});
        for (int seq = 1; seq <= 300; ++seq) {
            QJsonObject line = chunk(seq, QStringLiteral("m1"), text);
            line.insert(QStringLiteral("langs"), langs);
            chunks.append(line);
            if (chunks.size() == 20) {
                QVERIFY(push(engine, chunks));
                chunks = {};
            }
        }
        // The feed keeps its order: once this line is in, everything sent before it is.
        QVERIFY(push(engine, {QJsonObject{{"type", "log"}, {"text", "last"}}}));
        QTRY_VERIFY_WITH_TIMEOUT(!engine.log().isEmpty() && engine.log().first().text == QStringLiteral("last"), 60000);
        QVERIFY(!engine.chunks().isEmpty());
        QCOMPARE(engine.chunks().first().seq, 300);

        const QList<Chunk> held = engine.chunks();
        QVERIFY(chunkTextBytes(held) <= InputLimits::transcriptBytes);
        // Bounded by size, not cut to nothing: each line holds 11 texts of readable length.
        const qsizetype perLine = 11 * InputLimits::shownTextChars * qsizetype(sizeof(QChar));
        QVERIFY2(held.size() >= InputLimits::transcriptBytes / perLine / 2, qPrintable(QString::number(held.size())));
        QVERIFY(held.size() < 300);
        for (const Chunk &line : held) {
            QCOMPARE(line.en.size(), InputLimits::shownTextChars);
            for (const Chunk::Out &out : line.langs)
                QCOMPARE(out.text.size(), InputLimits::shownTextChars);
        }
        QVERIFY(logTextBytes(engine.log()) <= InputLimits::logBytes);
        QVERIFY(engine.log().size() < lines);
    }

private:
    Engine &running(const QJsonObject &behaviour = {})
    {
        StandinEngine::setBehaviour(behaviour);
        m_engine = std::make_unique<Engine>(TestEnvironment::resources());
        m_engine->start({});
        if (!QTest::qWaitFor([&] { return m_engine->state() == Engine::State::running(); }, 60000))
            qFatal("the stand-in engine did not answer");
        if (!feedConnected(*m_engine, 60000))
            qFatal("the operator feed did not connect");
        return *m_engine;
    }

    std::unique_ptr<Engine> m_engine;
};

VORLUNE_TEST_MAIN(TestEngineInputLimits)
#include "tst_engineinputlimits.moc"
