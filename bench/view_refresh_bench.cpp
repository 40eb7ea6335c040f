// Counts how often each view of the console refreshes while transcript lines arrive. The real
// model runs the stand-in engine through a meeting in eight target languages; the console's main
// view and the tray menu are shown offscreen. Once the meeting runs, the engine's status poll is
// stretched out of the way and a number of lines (eight feed messages and one log line each) are
// pushed over the operator feed; every queued refresh that runs meanwhile is counted by the view
// that owns it. Only the transcript, the activity log and the statistics show what a line changes.
//
// Run from the build tree (bin/view_refresh_bench); it uses a throw-away home folder.
//
//   view_refresh_bench [lines]      (default 30)

#include "SimulatedMeeting.h"
#include "StandinEngine.h"
#include "StandinFeed.h"

#include "app/TrayMenu.h"
#include "base/TimeScale.h"
#include "core/AppModel.h"
#include "core/Profile.h"
#include "engine/client/Engine.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/main/MainView.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Counts the queued refreshes that run, by the class of the view owning them.
class RefreshCounter : public QObject {
public:
    QMap<QString, int> counts;
    bool counting = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (counting && event->type() == QEvent::MetaCall) {
            if (auto *refresh = qobject_cast<QueuedRefresh *>(watched); refresh && refresh->parent())
                ++counts[QString::fromLatin1(refresh->parent()->metaObject()->className())];
        }
        return false;
    }
};
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/.local/share"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 30;

    QStringList installed{"speech", "en"};
    installed += targets;
    // The stand-in's own simulated lines are slowed to a standstill: only the pushed lines arrive.
    StandinEngine::setBehaviour({{"speed", 0.0001}, {"installed", QJsonArray::fromStringList(installed)}});
    Profile profile;
    profile.name = QStringLiteral("Bench Congregation");
    profile.speakers = {QStringLiteral("en")};
    profile.targets = targets;
    profile.setupDone = true;
    profile.save();

    // The engine's client stays at hand: the bench drives its feed and stops it.
    auto *engine = new Engine;
    AppModel::Parts parts;
    parts.engine = engine;
    AppModel model(parts);
    MainView view(&model);
    view.resize(1280, 800);
    view.show();
    QAction checkForUpdates(QStringLiteral("Check for Updates…"));
    QAction quit(QStringLiteral("Quit Vorlune"));
    TrayMenu menu(model, &checkForUpdates, &quit);

    model.launch();
    if (!waitUntil([&] { return engine->state() == Engine::State::running() && engine->settings(); }, 30000)) {
        std::fprintf(stderr, "the stand-in engine did not get ready (run the program from the build tree)\n");
        return 1;
    }
    model.startMeeting();
    if (!waitUntil([&] { return model.meetingRunning() && view.transcript() && engine->meetingID(); }, 15000)) {
        std::fprintf(stderr, "the meeting did not start\n");
        return 1;
    }
    if (!waitUntil([&] { return push(engine->client().port(), {}) > 0; }, 10000)) {
        std::fprintf(stderr, "the operator feed did not connect\n");
        return 1;
    }
    // The status poll and the model's own tick wait out the measurement.
    TimeScale::setFactor(10000);
    waitUntil([] { return false; }, 2500);

    int statusChanges = 0;
    QObject::connect(engine, &Engine::statusChanged, [&] { ++statusChanges; });
    RefreshCounter counter;
    app.installEventFilter(&counter);
    counter.counting = true;

    // One message at a time, as the engine sends them, each merged before the next is sent.
    int merged = 0;
    QObject::connect(engine, &Engine::chunksChanged, [&] { ++merged; });
    QObject::connect(engine, &Engine::logChanged, [&] { ++merged; });
    const auto send = [&](const QJsonObject &message) {
        const int before = merged;
        return push(engine->client().port(), {message}) > 0 && waitUntil([&] { return merged > before; }, 10000);
    };
    Meeting meeting;
    int chunkMessages = 0;
    for (int seq = 1; seq <= lines; ++seq) {
        const QList<QJsonObject> messages = meeting.line(seq);
        for (int i = 0; i < messages.size(); ++i) {
            QJsonObject message = messages[i];
            message.insert(QStringLiteral("meeting"), *engine->meetingID());
            bool sent = send(message);
            ++chunkMessages;
            if (i == 0)
                sent = sent
                    && send(QJsonObject{{"type", "log"},
                                        {"level", "info"},
                                        {"text", QStringLiteral("Line %1 heard (3.4 s, recognised in 310 ms)").arg(seq)}});
            if (!sent) {
                std::fprintf(stderr, "line %d did not reach the console\n", seq);
                return 1;
            }
        }
    }
    waitUntil([] { return false; }, 200);
    counter.counting = false;

    const QSet<QString> showLines{"TranscriptView", "ActivityLog", "StatsSection"};
    int others = 0;
    std::printf("%d lines: %d chunk messages and %d log lines; status answers meanwhile: %d\n", lines, chunkMessages, lines,
                statusChanges);
    std::printf("%-24s %10s %12s\n", "view", "refreshes", "per chunk");
    for (auto it = counter.counts.cbegin(); it != counter.counts.cend(); ++it) {
        std::printf("%-24s %10d %12.3f%s\n", qPrintable(it.key()), it.value(), double(it.value()) / chunkMessages,
                    showLines.contains(it.key()) ? "" : "   (shows no line)");
        if (!showLines.contains(it.key()))
            others += it.value();
    }
    std::printf("refreshes of views that show no line: %d, %.3f per chunk\n", others, double(others) / chunkMessages);

    TimeScale::setFactor(1);
    engine->stop();
    return 0;
}
