#include "engine/client/Engine.h"

#include "base/TimeScale.h"
#include "base/WholeFile.h"
#include "engine/EngineFiles.h"
#include "engine/client/OperatorFeed.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
const QString missingMessage = QStringLiteral(
    "The translation engine is missing from this copy of the app. Download it again.");
constexpr int unansweredExitsBeforeFailing = 6;

// The log folder as the operator would type it, with the home folder written as "~".
QString logFolderForPeople()
{
    const QString logs = AppPaths::logs();
    const QString home = QDir::homePath();
    if (logs.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + logs.mid(home.size());
    return logs;
}
}

Engine::Engine(const QString &resources, QObject *parent)
    : PublishedEngine(parent)
    , m_resources(resources)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { setNotAnswering(m_state.kind() == State::Running); });
}

Engine::~Engine()
{
    // Work that resumes from here on (the requests the client ends as it goes) finds its world gone.
    m_alive.advance();
    m_poll.advance();
    m_feed.reset();
}

void Engine::setState(const State &state)
{
    m_state = state;
    // Only a running engine can fall silent; the next launch starts the wait again.
    if (state.kind() != State::Running) {
        m_silence.stop();
        setNotAnswering(false);
    }
    Q_EMIT stateChanged();
}

void Engine::setStatus(const std::optional<EngineStatus> &status)
{
    m_status = status;
    Q_EMIT statusChanged();
}

// The process is killed if it still runs after the delay. The timer dies with
// the process object, so a later process is never hit.
void Engine::killLater(QProcess *process, std::chrono::milliseconds wait)
{
    QTimer::singleShot(wait, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void Engine::start(const QMap<QString, QString> &environment)
{
    m_environment = environment;
    m_wantRunning = true;
    m_restarts = 0;
    launch();
}

void Engine::restart(const QMap<QString, QString> &environment)
{
    m_environment = environment;
    m_wantRunning = true;
    m_restarts = 0;
    // The engine asked until now is on its way out: its answers change nothing any more.
    m_client.launchEnded();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The exit handling relaunches it. An engine that ignores the request
        // would otherwise never be relaunched.
        m_process->terminate();
        killLater(m_process, TimeScale::peerLimit(5s));
        return;
    }
    launch();
}

void Engine::stop()
{
    m_wantRunning = false;
    QFile::remove(EngineFiles::pid());
    m_poll.advance();
    m_feed.reset();
    QProcess *process = m_process;
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // The exit is handled (by exited()) while waiting; the object is deleted later.
    process->terminate();
    if (!process->waitForFinished(int(TimeScale::peerLimit(5s).count()))) {
        process->kill();
        process->waitForFinished(-1);
    }
}

void Engine::launch()
{
    if (m_clearingOrphan)
        return; // the launch waiting for the left-over engine goes on, with the latest environment
    const std::optional<Command> found = command(m_resources);
    if (!found) {
        setState(State::failed(missingMessage));
        return;
    }
    if (const std::optional<qint64> orphan = findOrphan(found->folder)) {
        launchAfterOrphan(*orphan, *found);
        return;
    }
    run(*found);
}

// The left-over engine is ended first (it may hold the files and devices the
// new one needs); the console stays responsive while it ends.
QCoro::Task<> Engine::launchAfterOrphan(qint64 pid, Command command)
{
    const Era::Mark alive = m_alive.mark();
    m_clearingOrphan = true;
    if (m_state.kind() != State::Starting)
        setState(State::starting());
    co_await endOrphan(pid);
    if (!alive.current())
        co_return;
    m_clearingOrphan = false;
    if (m_wantRunning && !m_process)
        run(command);
    else if (!m_wantRunning && m_state.kind() == State::Starting)
        setState(State::stopped());
}

void Engine::run(const Command &command)
{
    const int port = freePort();

    auto *process = new QProcess(this);
    process->setProgram(command.program);
    process->setArguments(command.arguments
                          + QStringList{QStringLiteral("-m"), QStringLiteral("app"), QStringLiteral("--app"),
                                        QStringLiteral("--no-browser"), QStringLiteral("--port"), QString::number(port)});
    process->setWorkingDirectory(command.folder);
    process->setProcessEnvironment(childEnvironment());
    // A process group of its own keeps the engine out of the signals a terminal sends to
    // its foreground group (Ctrl+C, the hang-up of a closed terminal): the console stops
    // the engine itself when it quits, instead of the engine ending under it first.
    // However the console ends (killed, crashed, its display gone), the kernel then sends
    // the engine SIGTERM. The death signal follows the thread that forked, the main thread,
    // which lasts as long as the process. A console that ended before the request took
    // effect has left the engine to another parent: it ends at once.
    const pid_t console = ::getpid();
    process->setChildProcessModifier([console] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != console)
            ::_exit(127);
    });

    QDir().mkpath(AppPaths::logs());
    ++m_launchCount;
    const QString logPath = EngineFiles::outputLog();
    trimLog(logPath);
    QFile log(logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString header = QStringLiteral("\n===== %1 launch #%2 (attempt %3) =====\n")
                                   .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                                   .arg(m_launchCount)
                                   .arg(m_restarts + 1);
        log.write(header.toUtf8());
        log.close();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(logPath, QIODevice::Append);
    } else {
        process->setProcessChannelMode(QProcess::ForwardedChannels);
    }

    connect(process, &QProcess::finished, this, [this, process] {
        exited(process);
        process->deleteLater();
    });
    process->start();
    if (!process->waitForStarted()) {
        setState(State::failed(QStringLiteral("Could not start the translation engine: ") + process->errorString()));
        delete process;
        return;
    }

    m_process = process;
    m_client.launched(port);
    WholeFile::write(EngineFiles::pid(), QByteArray::number(process->processId()));
    m_launchedAt = std::chrono::steady_clock::now();
    setState(State::starting());
    poll();
}

void Engine::exited(QProcess *process)
{
    if (process != m_process)
        return; // an older process, replaced by a newer launch
    m_process = nullptr;
    // An answer the process gave just before it went must not count as the
    // first answer of the next launch, nor any other answer it gave.
    m_poll.advance();
    m_client.launchEnded();
    setStatus(std::nullopt);
    m_feed.reset();
    QFile::remove(EngineFiles::pid());

    if (!m_wantRunning) {
        if (m_state.kind() != State::Failed)
            setState(State::stopped());
        return;
    }
    ++m_restarts;
    if (m_restarts >= unansweredExitsBeforeFailing) {
        setState(
            State::failed(QStringLiteral("The translation engine keeps stopping. See logs in %1.").arg(logFolderForPeople())));
        return;
    }
    setState(State::starting());
    const auto delay = std::min<std::chrono::milliseconds>(2s * (1 << m_restarts), 30s);
    QTimer::singleShot(TimeScale::scaled(delay), this, [this] {
        if (m_wantRunning && !m_process)
            launch();
    });
}

void Engine::giveUpStarting()
{
    m_wantRunning = false;
    setState(State::failed(
        QStringLiteral(
            "The translation engine did not start within %1 seconds. Restart it, and if that does not help, show the log.")
            .arg(90)));
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        killLater(m_process, TimeScale::peerLimit(3s));
    }
}
