// The engine's local client against the stand-in engine: the requests and
// bodies the console sends, the failure values of every transport operation,
// the settings reload, package requests, a meeting's start and stop,
// glossaries and the print page.

#include "ClientTesting.h"
#include "TestEnvironment.h"

#include "base/InputLimits.h"
#include "base/TimeScale.h"
#include "base/http/HttpExchange.h"
#include "engine/client/EngineRequests.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace ClientTesting;
using namespace std::chrono_literals;

namespace {

// One row of the request table: what the console does, and what the engine must get.
struct Sent {
    const char *name;
    // Runs the request; gives the engine's refusal, if any.
    std::function<QCoro::Task<std::optional<QString>>(Engine &)> act;
    QString path;
    QString query;
    QJsonObject body;
    // What the engine's stored settings show afterwards (checked on the reloaded snapshot), if anything.
    std::function<bool(const EngineSettings &)> stored;
};

// The text of an outcome that did not end done ("stale" for a stale one), or nothing when it did.
std::optional<QString> refusal(const Outcome<> &outcome)
{
    if (outcome.isDone())
        return std::nullopt;
    return outcome.problem() ? outcome.problem()->text : QStringLiteral("stale");
}

QCoro::Task<std::optional<QString>> setting(Engine &engine, QJsonObject patch)
{
    co_return refusal(co_await engine.set(patch));
}

QCoro::Task<std::optional<QString>> done(QCoro::Task<Outcome<>> task)
{
    co_return refusal(co_await std::move(task));
}

template <typename T>
QCoro::Task<Outcome<>> withoutValue(QCoro::Task<Outcome<T>> task)
{
    const Outcome<T> outcome = co_await std::move(task);
    co_return outcome.withoutValue();
}

// Chooses the input, starts a meeting (the request of the row) and stops it again.
QCoro::Task<std::optional<QString>> meetingWithInput(Engine &engine, QString input)
{
    (void)co_await engine.set(EngineRequests::inputDevice(input));
    const std::optional<QString> refused = refusal(co_await engine.client().start(engine.settings()));
    (void)co_await engine.client().stop();
    co_return refused;
}

const QList<Sent> &table()
{
    using S = EngineSettings;
    static const QList<Sent> rows{
        {"translation model",
         [](Engine &e) { return setting(e, EngineRequests::claudeModel("claude-opus-4")); },
         "api/settings",
         {},
         QJsonObject{{"translate", QJsonObject{{"claude_model", "claude-opus-4"}}}},
         [](const S &s) { return s.settings.translate.claude_model == "claude-opus-4"; }},
        {"sharing on this Wi-Fi",
         [](Engine &e) { return setting(e, EngineRequests::sharing(true)); },
         "api/settings",
         {},
         QJsonObject{{"server", QJsonObject{{"sharing", "local"}}}},
         [](const S &s) { return s.settings.server.sharing == QStringLiteral("local"); }},
        {"public sharing",
         [](Engine &e) { return setting(e, EngineRequests::sharing(false)); },
         "api/settings",
         {},
         QJsonObject{{"server", QJsonObject{{"sharing", "cloud"}}}},
         [](const S &s) { return s.settings.server.sharing == QStringLiteral("cloud"); }},
        {"log sharing",
         [](Engine &e) { return setting(e, EngineRequests::shareLogs(true)); },
         "api/settings",
         {},
         QJsonObject{{"support", QJsonObject{{"share_logs", true}}}},
         nullptr},
        {"meeting languages",
         [](Engine &e) {
             return setting(e, EngineRequests::meeting({"en", "es"}, {"fr", "pt"}));
         },
         "api/settings",
         {},
         QJsonObject{{"meeting", QJsonObject{{"speakers", QJsonArray{"en", "es"}}, {"targets", QJsonArray{"fr", "pt"}}}}},
         [](const S &s) {
             return s.settings.meeting && s.settings.meeting->targets == QStringList{"fr", "pt"};
         }},
        {"congregation name",
         [](Engine &e) { return setting(e, *EngineRequests::church("Ward Three")); },
         "api/settings",
         {},
         QJsonObject{{"church", "Ward Three"}},
         nullptr},
        {"input device",
         [](Engine &e) { return setting(e, EngineRequests::inputDevice("USB Audio CODEC")); },
         "api/settings",
         {},
         QJsonObject{{"audio", QJsonObject{{"input_device", "USB Audio CODEC"}, {"input_channel", 0}}}},
         [](const S &s) { return s.settings.audio.input_device == "USB Audio CODEC" && s.settings.audio.input_channel == 0; }},
        {"input channel",
         [](Engine &e) { return setting(e, EngineRequests::inputChannel(2)); },
         "api/settings",
         {},
         QJsonObject{{"audio", QJsonObject{{"input_channel", 2}}}},
         [](const S &s) { return s.settings.audio.input_channel == 2; }},
        {"input gain",
         [](Engine &e) { return setting(e, EngineRequests::inputGain(2.5)); },
         "api/settings",
         {},
         QJsonObject{{"audio", QJsonObject{{"input_gain", 2.5}}}},
         [](const S &s) { return s.settings.audio.input_gain == 2.5; }},
        {"French voice",
         [](Engine &e) { return setting(e, EngineRequests::voice("fr", "piper", "fr-gilles")); },
         "api/settings",
         {},
         QJsonObject{{"tts", QJsonObject{{"engine", "piper"}, {"voice", "fr-gilles"}}}},
         [](const S &s) { return s.settings.tts.voice == "fr-gilles" && !s.settings.voices.contains("fr"); }},
        {"Spanish voice",
         [](Engine &e) { return setting(e, EngineRequests::voice("es", "piper", "es-sharvard")); },
         "api/settings",
         {},
         QJsonObject{{"voices", QJsonObject{{"es", QJsonObject{{"engine", "piper"}, {"voice", "es-sharvard"}}}}}},
         [](const S &s) {
             return s.settings.voices.value("es").voice == "es-sharvard" && s.settings.tts.voice != "es-sharvard";
         }},
        {"French speed",
         [](Engine &e) { return setting(e, EngineRequests::speed("fr", 1.25)); },
         "api/settings",
         {},
         QJsonObject{{"tts", QJsonObject{{"speed", 1.25}}}},
         [](const S &s) { return s.settings.tts.speed == 1.25; }},
        {"Portuguese speed",
         [](Engine &e) { return setting(e, EngineRequests::speed("pt", 0.75)); },
         "api/settings",
         {},
         QJsonObject{{"voices", QJsonObject{{"pt", QJsonObject{{"speed", 0.75}}}}}},
         [](const S &s) { return s.settings.voices.value("pt").speed == 0.75 && s.settings.tts.speed != 0.75; }},
        {"volume",
         [](Engine &e) { return setting(e, EngineRequests::volume(0.6)); },
         "api/settings",
         {},
         QJsonObject{{"tts", QJsonObject{{"volume", 0.6}}}},
         [](const S &s) { return s.settings.tts.volume == 0.6; }},
        {"start with the system input",
         [](Engine &e) { return meetingWithInput(e, ""); },
         "api/start",
         {},
         QJsonObject{{"source", "mic"}},
         nullptr},
        {"start with the chosen input",
         [](Engine &e) { return meetingWithInput(e, "USB Audio CODEC"); },
         "api/start",
         {},
         QJsonObject{{"source", "mic"}, {"device", "USB Audio CODEC"}},
         nullptr},
        {"stop", [](Engine &e) { return done(e.client().stop()); }, "api/stop", {}, QJsonObject{}, nullptr},
        {"remove",
         [](Engine &e) { return done(e.remove("es")); },
         "api/packages/remove",
         {},
         QJsonObject{{"language", "es"}},
         nullptr},
        {"download",
         [](Engine &e) {
             return done(e.download({"fr", "zh"}));
         },
         "api/packages/download",
         {},
         QJsonObject{{"languages", QJsonArray{"fr", "zh"}}},
         nullptr},
        {"test sentence",
         [](Engine &e) { return done(e.client().playTestSentence()); },
         "api/test-voice",
         {},
         QJsonObject{},
         nullptr},
        {"glossary save",
         [](Engine &e) {
             return done(e.client().saveGlossary("es", {{"local_names", QJsonArray{"Ana"}}, {"own", 1}}));
         },
         "api/glossary", "lang=es", QJsonObject{{"local_names", QJsonArray{"Ana"}}, {"own", 1}}, nullptr},
    };
    return rows;
}
}

class TestEngineClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TimeScale::setFactor(0.05);
        if (!m_sharedEngine)
            StandinEngine::reset();
    }

    void cleanup()
    {
        // The rows of the request table share one engine; each row checks the last request of its path.
        if (m_sharedEngine && QTest::currentTestFunction() == QLatin1String("requestBodies")
            && QTest::currentDataTag() != QLatin1String(table().last().name))
            return;
        m_sharedEngine = false;
        if (m_engine)
            m_engine->stop();
        m_engine.reset();
    }

    void requestBodies_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < table().size(); ++i)
            QTest::newRow(table().at(i).name) << i;
    }

    void requestBodies()
    {
        QFETCH(int, row);
        const Sent &sent = table().at(row);
        if (!m_sharedEngine) {
            running({{"installed", QJsonArray{"speech", "en", "fr", "es", "pt"}}});
            m_sharedEngine = true;
        }
        Engine &engine = *m_engine;

        const std::optional<QString> refused = run(sent.act(engine));
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));

        const QList<QJsonObject> got = requestsTo(QStringLiteral("POST"), sent.path);
        QVERIFY(!got.isEmpty());
        const QJsonObject request = got.last();
        QCOMPARE(request.value("query").toString(), sent.query);
        const QByteArray body = request.value("body").toString().toUtf8();
        QCOMPARE(QJsonDocument::fromJson(body).object(), sent.body);
        QVERIFY2(!body.contains('\n') && !body.contains(": "), body.constData()); // no formatting
        if (sent.stored) {
            QVERIFY(engine.settings());
            QVERIFY(sent.stored(*engine.settings()));
        }
    }

    void failureWithoutPort()
    {
        Engine engine(TestEnvironment::resources());
        QCOMPARE(engine.client().port(), 0);
        QVERIFY(run(engine.client().status()).isRefused());
        QVERIFY(run(engine.client().glossary(QStringLiteral("fr"))).isRefused());
        const Outcome<> reply = run(engine.client().playTestSentence());
        QVERIFY(reply.isRefused());
        QCOMPARE(reply.problem()->text, QString());
        // Nothing was sent: refused, in the caller's words.
        const Outcome<> unsent = run(engine.set(EngineRequests::volume(0.5), QStringLiteral("Not now.")));
        QVERIFY(unsent.isRefused());
        QCOMPARE(unsent.problem()->text, QStringLiteral("Not now."));
    }

    void failureWhenNothingAnswers()
    {
        Engine &engine = running();
        const std::optional<EngineSettings> before = engine.settings();
        QVERIFY(before);
        engine.stop(); // the port stays; nothing listens on it any more
        QVERIFY(engine.client().port() > 0);

        const Outcome<> reply = run(engine.client().playTestSentence());
        QVERIFY(reply.isUnknown());
        QCOMPARE(reply.problem()->text, Engine::notAnsweringText);
        // It may have been taken before the engine went: not known, never refused.
        const Outcome<> lost = run(engine.set(EngineRequests::volume(0.5)));
        QVERIFY(lost.isUnknown());
        QCOMPARE(lost.problem()->text, QStringLiteral("The translation engine is not answering."));
        QCOMPARE(engine.settings(), before); // the reload found nothing and kept the old snapshot
        const Outcome<> start = run(engine.client().start(engine.settings()));
        QVERIFY(start.isUnknown());
        QCOMPARE(start.problem()->text, Engine::notAnsweringText);
        QVERIFY(run(engine.client().settings()).isUnknown());
    }

    // Each exchange gives up at its own deadline: the status after a few seconds, so that the poll
    // keeps its cadence; Stop and anything else after some seconds more; a start, which may wait
    // for the engine to open the input and load the languages, later still.
    void everyExchangeHasItsDeadline_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<double>("heldSeconds");
        // The deadline, when the request is not answered in time; 0 when it is.
        QTest::addColumn<int>("deadlineMs");
        // A limit on the engine is never scaled below the floor of such limits (nor below itself).
        QTest::newRow("status held 5 s") << "GET api/status" << 5.0 << 3000; // 3 s, under the floor
        QTest::newRow("stop held 5 s") << "POST api/stop" << 5.0 << 0;
        QTest::newRow("stop held 14 s") << "POST api/stop" << 14.0 << 10000;
        QTest::newRow("glossary held 14 s") << "GET api/glossary?lang=fr" << 14.0 << 10000;
        QTest::newRow("start held 14 s") << "POST api/start" << 14.0 << 0; // 30 s become the floor, 20 s
    }

    void everyExchangeHasItsDeadline()
    {
        QFETCH(QString, route);
        QFETCH(double, heldSeconds);
        QFETCH(int, deadlineMs);
        Engine &engine = running();
        TimeScale::setFactor(0.5);
        const QJsonObject held{{"delay", heldSeconds}, {"status", 200}, {"body", QJsonObject{{"detail", "held"}}}};
        StandinEngine::setBehaviour({{"routes", QJsonObject{{route, held}}}});
        const QHash<QString, std::function<QCoro::Task<Outcome<>>()>> calls{
            {"GET api/status", [&] { return withoutValue(engine.client().status()); }},
            {"GET api/glossary?lang=fr", [&] { return withoutValue(engine.client().glossary("fr")); }},
            {"POST api/stop", [&] { return engine.client().stop(); }},
            {"POST api/start", [&] { return engine.client().start(engine.settings()); }},
        };
        QElapsedTimer timer;
        timer.start();
        const Outcome<> outcome = run(calls.value(route)());
        const qint64 elapsed = timer.elapsed();
        if (deadlineMs == 0) {
            QVERIFY(outcome.isDone());
            return;
        }
        QVERIFY(outcome.isUnknown());
        QCOMPARE(outcome.problem()->text, Engine::notAnsweringText);
        QVERIFY2(elapsed >= deadlineMs, qPrintable(QString::number(elapsed)));
    }

    void onlyStatus200IsSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << false;
        QTest::newRow("204") << 204 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }

    void onlyStatus200IsSuccess()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        Engine &engine = running();
        const QJsonObject answer{{"detail", "engine says no"}};
        StandinEngine::setBehaviour(
            {{"routes",
              QJsonObject{
                  {"api/test-voice", QJsonObject{{"status", status}, {"body", status == 204 ? QJsonValue("") : answer}}},
                  {"api/state", QJsonObject{{"status", status}, {"body", QJsonObject{}}}}}}});
        const Outcome<> reply = run(engine.client().playTestSentence());
        QCOMPARE(reply.isDone(), ok);
        if (!ok)
            QCOMPARE(reply.problem()->text, status == 204 ? QString() : QStringLiteral("engine says no"));
        // A GET reads only a 200 answer; this one's empty object is no settings snapshot either way.
        QVERIFY(run(engine.client().settings()).isRefused());
    }

    // A command as an outcome: what the engine answered, the command's own words when it gave none,
    // not known when no answer came, and stale once the engine was launched again meanwhile.
    void postOutcomes_data()
    {
        QTest::addColumn<QJsonObject>("route");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("done") << QJsonObject{{"status", 200}, {"body", QJsonObject{{"played", true}}}}
                              << int(Outcome<>::Kind::Done) << "";
        QTest::newRow("the engine's text")
            << QJsonObject{{"status", 409}, {"body", QJsonObject{{"detail", "Start the meeting first."}}}}
            << int(Outcome<>::Kind::Refused) << "Start the meeting first.";
        QTest::newRow("no text: the caller's")
            << QJsonObject{{"status", 500}, {"body", ""}} << int(Outcome<>::Kind::Refused) << "Could not remove it.";
        // Held past the request's deadline (10 s, the shortest a POST gets).
        QTest::newRow("no answer") << QJsonObject{{"delay", 14}} << int(Outcome<>::Kind::Unknown)
                                   << "The translation engine is not answering.";
        // Carried out, and the connection closed before any byte of the answer: the network layer
        // would send it again by itself, and the engine act twice.
        QTest::newRow("closed before the answer") << QJsonObject{{"close_before_answer", true}} << int(Outcome<>::Kind::Unknown)
                                                  << "The translation engine is not answering.";
    }
    void postOutcomes()
    {
        QFETCH(QJsonObject, route);
        QFETCH(int, kind);
        QFETCH(QString, text);
        Engine &engine = running();
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"POST api/packages/remove", route}}}});
        const qsizetype sent = requestsTo("POST", "api/packages/remove").size();
        const Outcome<> outcome = run(engine.client().remove(QStringLiteral("es")));
        QCOMPARE(int(outcome.kind()), kind);
        // Never sent again, whatever came back.
        QCOMPARE(requestsTo("POST", "api/packages/remove").size(), sent + 1);
        if (!outcome.isDone())
            QCOMPARE(outcome.problem()->text, text);
    }

    void aPostAnsweredAfterARelaunchIsStale()
    {
        Engine &engine = running();
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"POST api/test-voice", QJsonObject{{"delay", 2}}}}}});
        QCoro::Task<Outcome<>> held = engine.client().playTestSentence();
        QTRY_COMPARE(requestsTo("POST", "api/test-voice").size(), 1);
        const int port = engine.client().port();
        engine.restart({});
        const Outcome<> outcome = run(std::move(held));
        QVERIFY(outcome.isStale());
        QVERIFY(!outcome.problem());
        // The settings of the new launch still come through a change.
        QTRY_VERIFY_WITH_TIMEOUT(engine.client().port() != port && engine.state() == Engine::State::running(),
                                 conditionDeadline);
        QVERIFY(run(engine.set(EngineRequests::inputGain(2))).isDone());
        QTRY_COMPARE(engine.settings()->settings.audio.input_gain, 2.0);
    }

    void detailText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // null: none
        QTest::newRow("detail") << QByteArray(R"({"detail": "d", "message": "m"})") << "d";
        QTest::newRow("message when detail is not text") << QByteArray(R"({"detail": ["a", "b"], "message": "m"})") << "m";
        QTest::newRow("detail a number") << QByteArray(R"({"detail": 5})") << QString();
        QTest::newRow("empty detail is text") << QByteArray(R"({"detail": ""})") << "";
        QTest::newRow("array") << QByteArray(R"(["detail"])") << QString();
        QTest::newRow("not JSON") << QByteArray("Internal Server Error") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void detailText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const std::optional<QString> detail = EngineClient::detail(body);
        QCOMPARE(detail.has_value(), !text.isNull());
        if (detail)
            QCOMPARE(*detail, text);
    }

    void meetingStartsAndStops()
    {
        Engine &engine = running({{"installed", QJsonArray{"speech", "en"}}});
        // The engine refuses a meeting whose language is not downloaded, in its own words.
        Outcome<> answer = startMeeting(engine);
        QVERIFY(answer.isRefused());
        QCOMPARE(answer.problem()->text, QStringLiteral("Download French before starting the meeting."));

        StandinEngine::setBehaviour({{"speed", 10}});
        engine.setPackageLanguages({"fr"});
        QVERIFY(run(engine.download({"fr"})).isDone());
        QTRY_COMPARE(engine.packages().value(1).state, PackageState::Ready);
        QVERIFY(startMeeting(engine).isDone());
        QTRY_VERIFY(engine.status() && engine.status()->pipeline.running);
        answer = startMeeting(engine);
        QVERIFY(answer.isRefused());
        QCOMPARE(answer.problem()->text, QStringLiteral("A meeting is already being translated."));
        QVERIFY(stopMeeting(engine).isDone());
        QTRY_VERIFY(engine.status() && !engine.status()->pipeline.running);
    }

    void settingsReloadAfterEveryChange()
    {
        Engine &engine = running();
        const qsizetype loads = requestsTo("GET", "api/state").size();
        QSignalSpy changed(&engine, &Engine::settingsChanged);

        // Refused: the engine's text comes back, and the settings are read again all the same.
        const Outcome<> refused = run(engine.set(EngineRequests::inputGain(99), QStringLiteral("Not kept.")));
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.problem()->text,
                 QStringLiteral("The setting audio.input_gain must be a number above 0 and at most 8."));
        QCOMPARE(requestsTo("GET", "api/state").size(), loads + 1);
        QCOMPARE(changed.size(), 0); // nothing changed, nothing republished

        QVERIFY(run(engine.set(EngineRequests::inputGain(3))).isDone());
        QCOMPARE(requestsTo("GET", "api/state").size(), loads + 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(engine.settings()->settings.audio.input_gain, 3.0);

        // A refusal without any text is refused all the same, in the caller's words.
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"api/settings", QJsonObject{{"status", 400}, {"body", "no"}}}}}});
        const Outcome<> textless = run(engine.set(EngineRequests::inputGain(2), QStringLiteral("Not kept.")));
        QVERIFY(textless.isRefused());
        QCOMPARE(textless.problem()->text, QStringLiteral("Not kept."));
        QCOMPARE(requestsTo("GET", "api/state").size(), loads + 3);
    }

    // Two changes made at once reach the engine one after the other, in the order they were made:
    // sent together they could arrive the other way round and leave the engine with the older one.
    void settingsChangesArriveInOrder()
    {
        Engine &engine = running();
        const qsizetype before = requestsTo("POST", "api/settings").size();
        constexpr double held = 1.0;
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"POST api/settings", QJsonObject{{"delay", held}}}}}});

        QCoro::Task<Outcome<>> older = engine.set(EngineRequests::inputGain(2));
        QCoro::Task<Outcome<>> newer = engine.set(EngineRequests::inputGain(3));
        QVERIFY(run(std::move(older)).isDone());
        QVERIFY(run(std::move(newer)).isDone());

        const QList<QJsonObject> posts = requestsTo("POST", "api/settings").mid(before);
        QCOMPARE(posts.size(), 2);
        QCOMPARE(QJsonDocument::fromJson(posts.at(0).value("body").toString().toUtf8()).object(), EngineRequests::inputGain(2));
        QCOMPARE(QJsonDocument::fromJson(posts.at(1).value("body").toString().toUtf8()).object(), EngineRequests::inputGain(3));
        // The newer one was sent only once the older one had been answered.
        QVERIFY2(posts.at(1).value("time").toDouble() - posts.at(0).value("time").toDouble() >= held - 0.05,
                 qPrintable(QString::number(posts.at(1).value("time").toDouble() - posts.at(0).value("time").toDouble())));
        QTRY_COMPARE(engine.settings()->settings.audio.input_gain, 3.0);
    }

    void downloadRefreshesOnlyOnSuccess()
    {
        // Unscaled: the poll refreshes the packages only every tenth answer (20 s), so every refresh here is the download's.
        TimeScale::setFactor(1);
        Engine &engine = running();
        QTRY_VERIFY(!engine.packages().isEmpty()); // the first answer's refresh is over
        engine.setPackageLanguages({"fr"});
        QTRY_COMPARE(engine.packages().size(), 2);
        const qsizetype refreshes = requestsTo("GET", "api/packages").size();

        QVERIFY(run(engine.download({"es"})).isDone());
        QCOMPARE(requestsTo("GET", "api/packages").size(), refreshes + 1);

        StandinEngine::setBehaviour(
            {{"routes", QJsonObject{{"api/packages/download", QJsonObject{{"status", 503}, {"body", ""}}}}}});
        QVERIFY(run(engine.download({"pt"})).isRefused());
        QCOMPARE(requestsTo("GET", "api/packages").size(), refreshes + 1);
    }

    void packageLanguagesRefreshOnChange()
    {
        TimeScale::setFactor(0.5); // the poll's own refreshes stay out of the way
        Engine &engine = running();
        QTRY_VERIFY(!engine.packages().isEmpty()); // the first answer's refresh
        const auto asked = [] {
            QStringList queries;
            for (const QJsonObject &r : requestsTo("GET", "api/packages"))
                queries.append(r.value("query").toString());
            return queries;
        };
        const QStringList before = asked();

        engine.setPackageLanguages({"fr", "es"});
        engine.setPackageLanguages({"fr", "es"});
        QTRY_COMPARE(asked().size(), before.size() + 1);
        QCOMPARE(asked().last(), QString("languages=fr,es"));
        QTRY_COMPARE(engine.packages().size(), 3);
        QTest::qWait(200);
        QCOMPARE(asked().mid(before.size()), QStringList{"languages=fr,es"});

        // The order counts: a reordered list is a different list.
        engine.setPackageLanguages({"es", "fr"});
        QTRY_COMPARE(asked().size(), before.size() + 2);
        QTRY_COMPARE(engine.packages().value(1).id, QString("es"));

        // Not running: no request.
        engine.stop();
        engine.setPackageLanguages({"pt"});
        QTest::qWait(200);
        QCOMPARE(asked().size(), before.size() + 2);
    }

    // Refreshes overlap (the poll, a change's own refresh) and their answers may come back out of
    // order: an answer to an earlier request that arrives after a later one's changes nothing.
    void aLateAnswerToAnEarlierRefreshIsDropped()
    {
        TimeScale::setFactor(1); // the poll's own refreshes stay out of the way
        Engine &engine = running();
        QTRY_VERIFY(!engine.packages().isEmpty()); // the first answer's refresh
        const auto ids = [&engine] {
            QStringList listed;
            for (const PackageStatus &package : engine.packages())
                listed.append(package.id);
            return listed;
        };
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"GET api/packages?languages=fr", QJsonObject{{"delay", 1}}}}}});
        engine.setPackageLanguages({"fr"});
        QTRY_COMPARE(ids(), (QStringList{"speech", "fr"}));

        QCoro::Task<> earlier = engine.refreshPackages(); // held back by the stand-in
        engine.setPackageLanguages({"es"}); // answered at once
        QTRY_COMPARE(ids(), (QStringList{"speech", "es"}));
        run(std::move(earlier));
        QCOMPARE(ids(), (QStringList{"speech", "es"}));
    }

    void glossaries()
    {
        Engine &engine = running();
        const auto read = [&engine] { return run(engine.client().glossary(QStringLiteral("es"))); };
        // An engine that has none gives an empty document.
        QCOMPARE(
            read().value(),
            (QJsonObject{
                {"local_names", QJsonArray{}}, {"terms", QJsonArray{}}, {"names", QJsonArray{}}, {"books", QJsonArray{}}}));
        const QJsonObject document{{"local_names", QJsonArray{"Anaïs", "Kofi"}},
                                   {"terms", QJsonArray{QJsonObject{{"en", "ward"}, {"fr", "barrio"}}}},
                                   {"engine_own", QJsonObject{{"kept", true}}}};
        QVERIFY(run(engine.client().saveGlossary(QStringLiteral("es"), document)).isDone());
        QCOMPARE(read().value(), document);

        // A refused read is a failed read, never an error object that looks like a document
        // (a save would then write it over the real glossary).
        StandinEngine::setBehaviour(
            {{"routes",
              QJsonObject{
                  {"api/glossary", QJsonObject{{"status", 500}, {"body", QJsonObject{{"detail", "Store unavailable."}}}}}}}});
        QVERIFY(read().isRefused());
        const Outcome<> refused = run(engine.client().saveGlossary(QStringLiteral("es"), document));
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.problem()->text, QStringLiteral("Store unavailable."));

        // A 200 answer that is not one JSON object is no document either.
        for (const char *body : {"[1, 2]", "\"text\"", "not json"}) {
            StandinEngine::setBehaviour(
                {{"routes", QJsonObject{{"api/glossary", QJsonObject{{"status", 200}, {"body", body}}}}}});
            QVERIFY2(read().isRefused(), body);
        }
    }

    // A test can replace one route's answer for one method and one query: the most specific key
    // that matches answers, and a request none matches gets the engine's own answer.
    void routeOverridesByMethodAndQuery_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answeredBy"); // empty: the engine's own answer

        const QStringList all{"api/glossary", "GET api/glossary", "api/glossary?lang=es", "GET api/glossary?lang=es"};
        QTest::newRow("method and query") << all << false << "api/glossary?lang=es"
                                          << "GET api/glossary?lang=es";
        QTest::newRow("query, other method") << all << true << "api/glossary?lang=es"
                                             << "api/glossary?lang=es";
        QTest::newRow("method, other query") << all << false << "api/glossary?lang=fr"
                                             << "GET api/glossary";
        QTest::newRow("path only") << all << true << "api/glossary?lang=fr"
                                   << "api/glossary";
        const QStringList spanishRead{"GET api/glossary?lang=es"};
        QTest::newRow("other query unmatched") << spanishRead << false << "api/glossary?lang=fr"
                                               << "";
        QTest::newRow("other method unmatched") << spanishRead << true << "api/glossary?lang=es"
                                                << "";
        QTest::newRow("query must match whole") << QStringList{"GET api/glossary?lang=e"} << false << "api/glossary?lang=es"
                                                << "";
        QTest::newRow("method only unmatched") << QStringList{"POST api/glossary"} << false << "api/glossary?lang=es"
                                               << "";
    }
    void routeOverridesByMethodAndQuery()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, post);
        QFETCH(QString, path);
        QFETCH(QString, answeredBy);
        Engine &engine = running();
        QJsonObject table;
        for (const QString &key : keys)
            table.insert(key, QJsonObject{{"status", 200}, {"body", QJsonObject{{"answeredBy", key}}}});
        StandinEngine::setBehaviour({{"routes", table}});

        const QNetworkRequest request(engine.client().baseURL().resolved(QUrl(path)));
        const HttpLimits limits{10s, 10s, InputLimits::engineAnswerBytes};
        const HttpOutcome sent = run(post ? HttpExchange::post(request, R"({"local_names": []})", limits)
                                          : HttpExchange::get(request, limits));
        QVERIFY(sent.answered);
        QCOMPARE(sent.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(answer.value("answeredBy").toString(), answeredBy);
        StandinEngine::setBehaviour({});
    }

    void printPage()
    {
        Engine &engine = running();
        QVERIFY(run(engine.set(*EngineRequests::church("Riverside Ward"))).isDone());
        const QUrl page = engine.client().signAddress();
        QCOMPARE(engine.client().baseURL(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(engine.client().port())));
        QCOMPARE(page, QUrl(QStringLiteral("http://127.0.0.1:%1/print").arg(engine.client().port())));
        // The console only opens the page in the browser; here it is fetched to see that the engine serves it.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(page)));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains("Riverside Ward"));
    }

private:
    // An engine launched through the real path and answering.
    Engine &running(const QJsonObject &behaviour = {})
    {
        StandinEngine::setBehaviour(behaviour);
        m_engine = std::make_unique<Engine>(TestEnvironment::resources());
        m_engine->start({});
        if (!QTest::qWaitFor([&] { return m_engine->state() == Engine::State::running() && m_engine->settings(); },
                             conditionDeadline))
            qFatal("the stand-in engine did not answer");
        return *m_engine;
    }

    std::unique_ptr<Engine> m_engine;
    bool m_sharedEngine = false;
};

VORLUNE_TEST_MAIN(TestEngineClient)
#include "tst_engineclient.moc"
