// Drives one whole meeting through the application model against the stand-in
// engine and hub, headless, and prints what happens: launch, the engine
// running, the readiness list, start, transcript lines, stop.
//
//   meeting_drive [--seconds N] [--speed S]
//
// It runs in a throw-away home folder. Run it inside its own D-Bus session with
// a throw-away keyring, as scripts/test.sh runs the tests, to keep it off the
// desktop's own services and secrets.
#include "RunTask.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "core/AppModel.h"
#include "engine/client/Engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {
QElapsedTimer clock_;

void say(const QString &text)
{
    std::printf("%6.2f  %s\n", double(clock_.elapsed()) / 1000.0, qPrintable(text));
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QString stateName(Check::State state)
{
    switch (state) {
    case Check::State::Ok:
        return QStringLiteral("ok     ");
    case Check::State::Warn:
        return QStringLiteral("warn   ");
    case Check::State::Bad:
        return QStringLiteral("BAD    ");
    case Check::State::Pending:
        return QStringLiteral("pending");
    }
    return {};
}

QString engineStateName(const Engine::State &state)
{
    switch (state.kind()) {
    case Engine::State::Stopped:
        return QStringLiteral("stopped");
    case Engine::State::Starting:
        return QStringLiteral("starting");
    case Engine::State::Running:
        return QStringLiteral("running");
    case Engine::State::Failed:
        return QStringLiteral("failed: ") + state.message();
    }
    return {};
}

void printChecks(const AppModel &model)
{
    for (const Check &check : model.checks())
        say(QStringLiteral("  %1 %2%3")
                .arg(stateName(check.state), check.title,
                     check.detail.isEmpty() ? QString() : QStringLiteral(" — ") + check.detail));
}

// Prints each line once it is heard and each of its outputs once it is captioned.
// The feed's word of a line's status.
QString statusName(LineStatus status)
{
    switch (status) {
    case LineStatus::Pending:
        return QStringLiteral("pending");
    case LineStatus::Captioned:
        return QStringLiteral("captioned");
    case LineStatus::Aired:
        return QStringLiteral("aired");
    case LineStatus::Dropped:
        return QStringLiteral("dropped");
    case LineStatus::Failed:
        return QStringLiteral("failed");
    case LineStatus::Skipped:
        return QStringLiteral("skipped");
    case LineStatus::Merged:
        return QStringLiteral("merged");
    case LineStatus::Other:
        break;
    }
    return QStringLiteral("other");
}

class TranscriptPrinter {
public:
    void print(const QList<Chunk> &chunks)
    {
        for (auto chunk = chunks.crbegin(); chunk != chunks.crend(); ++chunk) {
            if (!m_heard.contains(chunk->seq)) {
                m_heard.insert(chunk->seq);
                if (chunk->status == LineStatus::Skipped)
                    say(QStringLiteral("line %1 skipped (%2)").arg(chunk->seq).arg(chunk->note.value_or(QString())));
                else
                    say(QStringLiteral("line %1 [%2] %3")
                            .arg(chunk->seq)
                            .arg(chunk->src.value_or(QStringLiteral("?")), chunk->en));
            }
            for (auto out = chunk->langs.cbegin(); out != chunk->langs.cend(); ++out) {
                const QString key = QString::number(chunk->seq) + u':' + out.key();
                if (out->text.isEmpty() || m_shown.contains(key))
                    continue;
                m_shown.insert(key);
                say(QStringLiteral("    %1 %2 (%3)").arg(out.key(), out->text, statusName(out->status)));
            }
        }
    }
    int lines() const { return int(m_heard.size()); }

private:
    QSet<qint64> m_heard;
    QSet<QString> m_shown;
};

int drive(int seconds, double speed)
{
    StandinHub hub;
    if (!hub.start())
        return 2;
    hub.useAsHub();
    say(QStringLiteral("stand-in hub at %1").arg(hub.url().toString()));

    Profile profile;
    profile.church = QStringLiteral("Riverside Ward");
    profile.speakers = {QStringLiteral("en")};
    profile.targets = {QStringLiteral("fr")};
    profile.setupDone = true;
    profile.meetingPicked = true;
    profile.languagesPicked = true;
    profile.slug = QStringLiteral("riverside");
    profile.save();
    StandinEngine::setBehaviour(
        {{QStringLiteral("installed"), QJsonArray{QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr")}},
         {QStringLiteral("speed"), speed}});

    // The engine's client stays at hand: the drive follows it and starts it.
    auto *client = new Engine;
    AppModel::Parts parts;
    parts.engine = client;
    AppModel model(parts);
    Engine &engine = *client;
    QObject::connect(&engine, &Engine::stateChanged, &model,
                     [&] { say(QStringLiteral("engine ") + engineStateName(engine.state())); });
    TranscriptPrinter transcript;
    QObject::connect(&engine, &Engine::chunksChanged, &model, [&] { transcript.print(engine.chunks()); });
    QObject::connect(&model, &AppModel::messageChanged, &model, [&] {
        if (model.message())
            say(QStringLiteral("message: ") + *model.message());
    });

    say(QStringLiteral("launching"));
    model.launch();
    if (!waitFor([&] { return engine.state().kind() == Engine::State::Running; }, 90000)) {
        say(QStringLiteral("the engine did not start"));
        return 1;
    }
    if (!waitFor([&] { return model.canStart() && model.hubReachable() && !engine.packages().isEmpty(); }, 30000)) {
        say(QStringLiteral("readiness never cleared:"));
        printChecks(model);
        return 1;
    }
    say(QStringLiteral("readiness (%1 problems):").arg(model.problems()));
    printChecks(model);

    say(QStringLiteral("starting the meeting"));
    runTask(model.startMeeting());
    if (!model.meetingStarted()) {
        say(QStringLiteral("the meeting did not start"));
        return 1;
    }
    say(QStringLiteral("meeting started at ") + model.meetingStarted()->toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    waitFor([&] { return model.meetingRunning(); }, 10000);
    say(QStringLiteral("engine reports meeting %1 to %2")
            .arg(engine.meetingID().value_or(QStringLiteral("?")), engine.meetingTargets().join(QStringLiteral(", "))));

    waitFor([] { return false; }, seconds * 1000);

    say(QStringLiteral("stopping the meeting"));
    runTask(model.stopMeeting());
    if (!waitFor([&] { return !model.meetingRunning(); }, 10000)) {
        say(QStringLiteral("the engine still reports a meeting"));
        return 1;
    }
    say(QStringLiteral("meeting stopped: %1 lines heard, %2 log lines").arg(transcript.lines()).arg(engine.log().size()));
    engine.stop();
    return transcript.lines() > 0 ? 0 : 1;
}
}

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    if (qEnvironmentVariableIsEmpty("VORLUNE_STANDIN_DIR"))
        qputenv("VORLUNE_STANDIN_DIR", VORLUNE_STANDIN_SOURCE);
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Drives one meeting against the stand-in engine and hub."));
    parser.addHelpOption();
    QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long the meeting runs (default 8)."),
                               QStringLiteral("N"), QStringLiteral("8"));
    QCommandLineOption speed(QStringLiteral("speed"), QStringLiteral("How fast the stand-in's speaker talks (default 4)."),
                             QStringLiteral("S"), QStringLiteral("4"));
    parser.addOptions({seconds, speed});
    parser.process(application);
    clock_.start();
    return drive(parser.value(seconds).toInt(), parser.value(speed).toDouble());
}
