#pragma once

#include "engine/AppPaths.h"
#include "engine/Chunk.h"
#include "engine/EngineSettings.h"
#include "engine/EngineStatus.h"
#include "engine/LogLine.h"
#include "engine/PackageStatus.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

// The translation engine's supervisor and local client. It runs the engine as a
// child process on a free loopback port, appends its output to
// logs/engine-output.log, relaunches it with growing delays when it exits
// unexpectedly, gives up after repeated exits or a start that never answers,
// and stops it when the console quits. One object lives for the whole run,
// on the main thread.
class Engine final : public QObject {
    Q_OBJECT

public:
    // The supervisor's state. Two states are equal when they are the same case
    // and, for failed, carry the same text.
    class State {
    public:
        enum Kind { Stopped, Starting, Running, Failed };

        static State stopped() { return State(Stopped, {}); }
        static State starting() { return State(Starting, {}); }
        static State running() { return State(Running, {}); }
        static State failed(const QString &message) { return State(Failed, message); }

        Kind kind() const { return m_kind; }
        // The text to show; empty unless failed.
        const QString &message() const { return m_message; }

        bool operator==(const State &) const = default;

    private:
        State(Kind kind, const QString &message) : m_kind(kind), m_message(message) {}
        Kind m_kind;
        QString m_message;
    };

    // resources: the folder holding python/bin/python3, engine/ and bin/; empty
    // or missing means there is none. The product passes AppPaths::resources().
    explicit Engine(const QString &resources = AppPaths::resources(), QObject *parent = nullptr);
    // Ends the poll and feed tasks. The child process is a QProcess owned by
    // this object, so a process still running is killed with it.
    ~Engine() override;

    // Published fields; each assignment emits its change signal, also when the value is unchanged.
    const State &state() const { return m_state; }
    const std::optional<EngineStatus> &status() const { return m_status; }
    const QList<PackageStatus> &packages() const { return m_packages; }
    const std::optional<EngineSettings> &settings() const { return m_settings; }
    const QList<Chunk> &chunks() const { return m_chunks; } // newest first
    const std::optional<QString> &meetingID() const { return m_meetingID; }
    const QStringList &meetingTargets() const { return m_meetingTargets; }
    const QList<LogLine> &log() const { return m_log; } // newest first

    // The loopback port of the current launch; 0 means no port yet.
    int port() const { return m_port; }
    const QStringList &packageLanguages() const { return m_packageLanguages; }
    // Called each time the engine turns to running.
    void setOnRunning(std::function<void()> callback) { m_onRunning = std::move(callback); }

    // Starts the engine with the extra environment; does not look at a running process.
    void start(const QMap<QString, QString> &environment);
    // Replaces the extra environment and relaunches: a running engine is asked to
    // terminate (and killed 5 s later if it still lives), and the exit handling
    // relaunches it after the first back-off; without one it launches at once.
    void restart(const QMap<QString, QString> &environment);
    // The quit path: returns only after a running engine has exited.
    void stop();

    // Shows engine-output.log in the file browser, or the log folder when there is no log yet.
    static void revealLog();

Q_SIGNALS:
    void stateChanged();
    void statusChanged();
    void packagesChanged();
    void settingsChanged();
    void chunksChanged();
    void meetingIDChanged();
    void meetingTargetsChanged();
    void logChanged();

private:
    // How to run the engine: program, arguments before "-m app ...", working folder.
    struct Command {
        QString program;
        QStringList arguments;
        QString folder;
    };
    // Cancels a fire-and-forget task: the task holds a copy and ends at its next check.
    using TaskToken = std::shared_ptr<bool>;

    void launch();
    static std::optional<Command> command(const QString &resources);
    static void reapOrphan();
    static int freePort();
    static void trimLog(const QString &path);
    static QString pidURL();
    void exited(QProcess *process);
    void giveUpStarting();
    void poll();
    QCoro::Task<> runPoll(TaskToken token);

    void setState(const State &state);
    void setStatus(const std::optional<EngineStatus> &status);
    QProcessEnvironment childEnvironment() const;
    static void cancel(TaskToken &task);
    static void killLater(QProcess *process, int milliseconds);

    State m_state = State::stopped();
    std::optional<EngineStatus> m_status;
    QList<PackageStatus> m_packages;
    std::optional<EngineSettings> m_settings;
    QList<Chunk> m_chunks;
    std::optional<QString> m_meetingID;
    QStringList m_meetingTargets;
    QList<LogLine> m_log;
    QStringList m_packageLanguages;
    std::function<void()> m_onRunning;
    int m_port = 0;
    QProcess *m_process = nullptr;
    bool m_wantRunning = false;
    int m_restarts = 0;
    TaskToken m_pollTask;
    TaskToken m_feedTask;
    QMap<QString, QString> m_environment;
    int m_launchCount = 0;
    std::chrono::steady_clock::time_point m_launchedAt = std::chrono::steady_clock::now();

    const QString m_resources;
    QNetworkAccessManager m_network;
};
