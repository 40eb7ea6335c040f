// The status poll: it decides when the engine counts as running and keeps the
// published status, settings and packages up to date.
#include "engine/client/Engine.h"

#include "base/TimeScale.h"

#include <QProcess>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
constexpr auto startLimit = 90s;
// A running engine that has given no readable status for this long is not answering.
constexpr auto silenceLimit = 5s;
// The package list, the costlier request, is fetched every tenth answer unless a download runs.
constexpr int packageRefreshEvery = 10;

bool downloading(const QList<PackageStatus> &packages)
{
    return std::any_of(packages.begin(), packages.end(),
                       [](const PackageStatus &package) { return package.state == PackageState::Downloading; });
}
}

void Engine::poll()
{
    runPoll(m_poll.next());
}

QCoro::Task<> Engine::runPoll(Era::Mark polling)
{
    int tick = 0;
    while (polling.current()) {
        const Era::Mark commands = m_client.commandMark();
        const Outcome<EngineStatus> answer = co_await m_client.status();
        if (!polling.current())
            co_return;
        if (!answer.isDone()) {
            // While running, the last status stays: the silence timer tells when the engine is
            // not answering.
            if (m_state.kind() == State::Starting && m_process
                && std::chrono::steady_clock::now() - m_launchedAt > TimeScale::peerLimit(startLimit)) {
                giveUpStarting();
                co_return;
            }
        } else if (m_state.kind() != State::Running) {
            // The first answer of a launch.
            setState(State::running());
            heard();
            m_restarts = 0;
            follow();
            co_await loadSettings();
            if (!polling.current())
                co_return;
            if (m_onRunning)
                m_onRunning();
            tick = 0;
            publish(answer.value());
            co_await refreshPackages();
            if (!polling.current())
                co_return;
            ++tick;
        } else {
            heard();
            // A status asked for before a command (a stop, a start) was answered may show the
            // pipeline as it was before it: the next one tells.
            if (commands.current())
                publish(answer.value());
            if (tick % packageRefreshEvery == 0 || downloading(m_packages)) {
                co_await refreshPackages();
                if (!polling.current())
                    co_return;
            }
            ++tick;
        }
        auto wait = 500ms;
        if (m_state.kind() == State::Running)
            wait = EngineStatus::meetingRunning(m_status) ? 1000ms : 2000ms;
        co_await TimeScale::sleep(wait);
    }
}

void Engine::heard()
{
    m_silence.start(TimeScale::peerLimit(silenceLimit));
    setNotAnswering(false);
}

void Engine::setNotAnswering(bool notAnswering)
{
    if (m_notAnswering == notAnswering)
        return;
    m_notAnswering = notAnswering;
    Q_EMIT notAnsweringChanged();
}

// Republishes only a status that differs; a meeting id in it may start a new transcript.
void Engine::publish(const EngineStatus &answer)
{
    if (m_status == answer)
        return;
    setStatus(answer);
    const EngineStatus::Pipeline &pipeline = answer.pipeline;
    if (!pipeline.meeting_id)
        return;
    std::optional<QStringList> targets;
    if (pipeline.running && answer.meeting)
        targets = answer.meeting->targets;
    newMeeting(*pipeline.meeting_id, targets);
}
