// Launches the stand-in engine through the console's real launch path, has it
// send 300 transcript lines over the operator feed in one burst, and measures
// how long the console's event loop stalls while the lines are merged: a timer
// ticking every 2 ms notes the longest gap between its ticks.
//
// Run from the build tree (bin/feed_burst); it uses a throw-away home folder.
#include "StandinFeed.h"

#include "engine/client/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
const QStringList targets{"fr", "es", "pt", "ru", "uk", "fa", "zh", "vi"};

// A line as the engine sends it during a meeting: eight captioned and spoken outputs.
QJsonObject line(int seq)
{
    QJsonObject langs;
    for (const QString &code : targets) {
        langs.insert(
            code,
            QJsonObject{{"text", QStringLiteral("Translation of line %1 into %2, of a usual length.").arg(seq).arg(code)},
                        {"status", "aired"},
                        {"caption_lag", 2.4},
                        {"engine", "claude"},
                        {"air_lag", 4.1},
                        {"mt_ms", 1380.5},
                        {"tts_ms", 310.2},
                        {"speed", 1.0},
                        {"condensed", false}});
    }
    return {{"type", "chunk"},
            {"seq", seq},
            {"meeting", "m-bench"},
            {"audio_dur_s", 3.2},
            {"stt_ms", 412.0},
            {"cut_reason", "pause"},
            {"en", QStringLiteral("The words heard in line %1, as the speaker said them.").arg(seq)},
            {"src", "en"},
            {"status", "done"},
            {"wall_time", 1767000000.0 + seq},
            {"langs", langs}};
}
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/.local/share"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    QCoreApplication app(argc, argv);

    Engine engine;
    engine.start({});
    if (!waitUntil([&] { return engine.state() == Engine::State::running(); }, 15000)) {
        std::fprintf(stderr, "the stand-in engine did not answer (run the program from the build tree)\n");
        return 1;
    }
    if (!waitUntil([&] { return push(engine.client().port(), {}) > 0; }, 10000)) {
        std::fprintf(stderr, "the operator feed did not connect\n");
        return 1;
    }

    QJsonArray burst;
    for (int seq = 1; seq <= 300; ++seq)
        burst.append(line(seq));
    const qsizetype bytes = QJsonDocument(burst).toJson(QJsonDocument::Compact).size();

    // A view keeps its own copy of the lines and takes a new one at every change,
    // so each following merge has to copy the list before changing it.
    qint64 changes = 0;
    QList<Chunk> shown;
    QObject::connect(&engine, &Engine::chunksChanged, [&] {
        shown = engine.chunks();
        ++changes;
    });

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    clock.start();
    ticker.start(2);
    if (push(engine.client().port(), burst) < 1) {
        std::fprintf(stderr, "the burst reached no console\n");
        return 1;
    }
    const bool complete = waitUntil([&] { return engine.chunks().size() == 300 && engine.chunks().first().seq == 300; }, 20000);
    const double total = clock.nsecsElapsed() / 1e6;
    // A few more ticks, so that a stall at the very end is measured too.
    waitUntil([] { return false; }, 50);
    ticker.stop();
    engine.stop();
    if (!complete) {
        std::fprintf(stderr, "the console did not receive the 300 lines\n");
        return 1;
    }
    std::printf("operator feed burst: 300 lines (%lld bytes of JSON, 8 languages each), %lld change signals, "
                "all merged %.1f ms after the request; longest event-loop stall %.1f ms (limit 100 ms)\n",
                static_cast<long long>(bytes), static_cast<long long>(changes), total, longestGap / 1e6);
    return longestGap < 100'000'000 ? 0 : 2;
}
