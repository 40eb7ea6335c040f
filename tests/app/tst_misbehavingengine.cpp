// The console program against an engine that sends far too much: each case in a throw-away
// home. The bound: after SIGTERM the console quits in order (exit status 0, given only by its
// own main thread; a stuck main thread would be ended by the quit watchdog with 128 + 15 after
// its grace period) and its engine is gone; its memory stays below a bound meanwhile.

#include "ProcessTesting.h"
#include "StandinEngine.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "base/InputLimits.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

using ProcessTesting::alive;
using ProcessTesting::residentKb;
using StandinEngine::records;

namespace {
// Far above what the console needs, far below what the unbounded input would have taken.
constexpr qint64 memoryBoundKb = 600 * 1024;

// A settings snapshot whose one device, the chosen input, has `channels` channels.
QByteArray settingsWithChannels(qint64 channels)
{
    QJsonObject settings{{"languages", QJsonArray{"en"}},
                         {"audio", QJsonObject{{"input_device", "Line In"}, {"input_channel", 1}, {"input_gain", 1}}},
                         {"tts", QJsonObject{{"engine", ""}, {"voice", ""}, {"rate", 0}, {"volume", 1}}},
                         {"translate", QJsonObject{{"claude_model", ""}}},
                         {"voices", QJsonObject{}},
                         {"server", QJsonObject{}}};
    // The count is written as it is: a JSON number held as a double would lose it.
    const QJsonObject snapshot{
        {"settings", settings},
        {"devices", QJsonArray{QJsonObject{{"name", "Line In"}, {"channels", 1234567}, {"default", true}}}},
        {"voices", QJsonObject{}},
        {"voice_catalog", QJsonObject{}},
        {"all_languages", QJsonArray{}}};
    return QJsonDocument(snapshot).toJson(QJsonDocument::Compact).replace("1234567", QByteArray::number(channels));
}

// A readable status with a translate table of `entries` languages: a large map.
QByteArray statusWithLanguages(int entries)
{
    QByteArray translate;
    for (int i = 0; i < entries; ++i)
        translate += (i ? "," : "") + QByteArray("\"l") + QByteArray::number(i) + "\":{\"claude\":{\"state\":\"ready\"}}";
    return R"({"pipeline":{"running":false},"translate":{)" + translate
        + R"(},"engine":{},"listeners":{"stream":0,"captions":0}})";
}

// A raw feed frame carrying one JSON message: `head`, `size` letters x, then `tail`.
QJsonObject frameOf(const QString &head, qint64 size, const QString &tail)
{
    return {{"payload", QJsonArray{head, QJsonArray{"x", size}, tail}}};
}

using Files = QMap<QString, QByteArray>;

struct Feed {
    QList<QJsonObject> frames;
    int repeat = 0;
};
}

Q_DECLARE_METATYPE(Feed)

class TestMisbehavingEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consoleStaysResponsive_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        // Files prepared in the control folder, by name.
        QTest::addColumn<Files>("files");
        QTest::addColumn<Feed>("feed");
        const QString letters = QString(1000000, QLatin1Char('e'));
        // The first line again with a text of 10 MB.
        const QJsonObject hugeLine = frameOf(
            QStringLiteral("{\"type\":\"chunk\",\"seq\":1,\"status\":\"done\",\"langs\":{},\"en\":\""), 10000000,
            QStringLiteral("\"}"));
        QList<QJsonObject> lines;
        for (int seq = 1; seq <= 100; ++seq)
            lines.append(
                frameOf(QStringLiteral("{\"type\":\"chunk\",\"seq\":%1,\"status\":\"done\",\"langs\":{},\"en\":\"").arg(seq),
                        1000000 - 100, QStringLiteral("\"}")));
        QTest::newRow("a device of 4611686018427387904 channels")
            << QJsonObject{{"routes", QJsonObject{{"api/state", QJsonObject{{"body_file", "state.json"}}}}}}
            << Files{{"state.json", settingsWithChannels(4611686018427387904)}} << Feed{};
        QTest::newRow("an error text of 1 MB during a meeting")
            << QJsonObject{{"status_patch", QJsonObject{{"pipeline", QJsonObject{{"running", true}, {"last_error", letters}}}}}}
            << Files{} << Feed{};
        QTest::newRow("a status of twice the size limit, not JSON")
            << QJsonObject{{"routes",
                            QJsonObject{{"api/status", QJsonObject{{"body_file", "status.json"}, {"chunked", true}}}}}}
            << Files{{"status.json", QByteArray(2 * InputLimits::engineAnswerBytes, '[')}} << Feed{};
        QTest::newRow("a status with a map of 100000 entries")
            << QJsonObject{{"routes", QJsonObject{{"api/status", QJsonObject{{"body_file", "status.json"}}}}}}
            << Files{{"status.json", statusWithLanguages(100000)}} << Feed{};
        QTest::newRow("a transcript line with a text of 10 MB") << QJsonObject{} << Files{} << Feed{{hugeLine}, 1};
        QTest::newRow("100 transcript lines of 1 MB") << QJsonObject{} << Files{} << Feed{lines, 1};
        QTest::newRow("100 log lines of 1 MB")
            << QJsonObject{} << Files{}
            << Feed{{frameOf(QStringLiteral("{\"type\":\"log\",\"level\":\"error\",\"text\":\""), 1000000 - 100,
                             QStringLiteral("\"}"))},
                    100};
    }

    void consoleStaysResponsive()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(Files, files);
        QFETCH(Feed, feed);

        QTemporaryDir home(TestEnvironment::home() + QStringLiteral("/console-XXXXXX"));
        QVERIFY(home.isValid());
        const QString support = home.filePath(QStringLiteral(".local/share/Vorlune"));
        const QString control = support + QStringLiteral("/standin");
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            TestFiles::write(control + QLatin1Char('/') + file.key(), file.value());
        TestFiles::write(control + QStringLiteral("/behaviour.json"), QJsonDocument(behaviour).toJson(QJsonDocument::Compact));

        QProcess console;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        console.setProcessEnvironment(environment);
        console.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vorlune"));
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start();
        QVERIFY(console.waitForStarted());

        // The engine is up and polled.
        QTRY_VERIFY_WITH_TIMEOUT(!records(control + QStringLiteral("/launches.jsonl")).isEmpty(), 60000);
        const QJsonObject launch = records(control + QStringLiteral("/launches.jsonl")).first();
        const qint64 engine = launch.value("pid").toInteger();
        const QJsonArray argv = launch.value("argv").toArray();
        const int port = argv.at(argv.size() - 1).toString().toInt();
        QVERIFY(port > 0);
        const auto statusPolls = [&] {
            qsizetype polls = 0;
            for (const QJsonObject &request : records(control + QStringLiteral("/requests.jsonl")))
                polls += request.value("path").toString() == QLatin1String("api/status");
            return polls;
        };
        QTRY_VERIFY_WITH_TIMEOUT(statusPolls() >= 2, 60000);

        if (!feed.frames.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!records(control + QStringLiteral("/feeds.jsonl")).isEmpty(), 60000);
            // Each frame is answered, delivered to however many connections the feed has while it reopens.
            for (int i = 0; i < feed.repeat; ++i) {
                for (const QJsonObject &frame : std::as_const(feed.frames))
                    QVERIFY(StandinEngine::control(port, QStringLiteral("standin/feed/raw"), frame).contains("delivered"));
            }
        }
        // The poll goes on: each request follows the handling of the previous answer.
        const qsizetype seen = statusPolls();
        QTRY_VERIFY_WITH_TIMEOUT(statusPolls() >= seen + 3, 60000);
        const qint64 memory = residentKb(console.processId());
        QVERIFY2(memory > 0 && memory < memoryBoundKb, qPrintable(QStringLiteral("%1 kB").arg(memory)));

        QCOMPARE(ProcessTesting::terminateInOrder(console), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!alive(engine), 30000);
    }
};

VORLUNE_TEST_MAIN(TestMisbehavingEngine)
#include "tst_misbehavingengine.moc"
