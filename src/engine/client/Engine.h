#pragma once

#ifndef VORLUNE_ENGINE_CLIENT
#error "The engine's client belongs to core: views read PublishedEngine and start engine work through core."
#endif

#include "base/AppPaths.h"
#include "base/Era.h"
#include "base/Outcome.h"
#include "engine/PublishedEngine.h"
#include "engine/client/EngineClient.h"
#include "engine/client/WriteQueue.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class OperatorFeed;
class QProcess;

// The translation engine's supervisor. It runs the engine as a child process on a
// free loopback port, appends its output to logs/engine-output.log, relaunches it
// with growing delays when it exits unexpectedly, gives up after repeated exits or
// a start that never answers, and stops it when the console quits. It polls the
// status, follows the operator feed and publishes what it learns (PublishedEngine);
// its client (EngineClient) is the one way to the engine's routes. One object lives
// for the whole run, on the main thread.
class Engine final : public PublishedEngine {
    Q_OBJECT

public:
    // resources: the folder holding python/bin/python3, engine/ and bin/; empty
    // or missing means there is none. The product passes AppPaths::resources().
    explicit Engine(const QString &resources = AppPaths::resources(), QObject *parent = nullptr);
    // Ends the poll and feed tasks. The child process is a QProcess owned by
    // this object, so a process still running is killed with it.
    ~Engine() override;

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

    // The engine's local HTTP interface, which talks to the launch that runs now.
    EngineClient &client() { return m_client; }
    const EngineClient &client() const { return m_client; }

    // Changes the settings with a partial settings object (EngineRequests) once every earlier
    // change has been answered, then reloads the settings whatever the answer, and ends as the
    // change did. The patch is taken by value: the write may wait for its turn.
    QCoro::Task<Outcome<>> set(QJsonObject patch, QString refusal = {});
    // Reads the settings snapshot and publishes it when it reads and differs;
    // otherwise the settings keep their value.
    QCoro::Task<> loadSettings();
    // Only while running: reads the packages of packageLanguages() and publishes them when they differ.
    QCoro::Task<> refreshPackages();
    // Asks the engine to download the languages' packages; on success refreshes the package list.
    QCoro::Task<Outcome<>> download(QStringList codes);
    // Asks the engine to remove a language's package; on success refreshes the package list.
    QCoro::Task<Outcome<>> remove(QString code);
    // A list that differs (order included) starts a package refresh.
    void setPackageLanguages(const QStringList &codes);

private:
    // The order of the reads of one record (the package list, the settings); which launch they
    // belong to is the launch's era. They overlap (the poll's, a change's own) and their answers
    // may come back in another order: an answer counts unless the answer of a newer read was
    // taken, so that it never replaces a newer one and a caller that awaits its read finds its
    // answer, or a newer one, taken.
    struct Reads {
        quint64 ask() { return ++m_asked; }
        // Whether the answer to read `read` counts; it is then the newest taken.
        bool take(quint64 read)
        {
            if (read < m_taken)
                return false;
            m_taken = read;
            return true;
        }

    private:
        quint64 m_asked = 0;
        quint64 m_taken = 0;
    };

    // How to run the engine: program, arguments before "-m app ...", working folder.
    struct Command {
        QString program;
        QStringList arguments;
        QString folder;
    };

    void launch();
    void run(const Command &command);
    static std::optional<Command> command(const QString &resources);
    static std::optional<qint64> findOrphan(const QString &engineFolder);
    static QCoro::Task<> endOrphan(qint64 pid);
    QCoro::Task<> launchAfterOrphan(qint64 pid, Command command);
    static int freePort();
    static void trimLog(const QString &path);
    void exited(QProcess *process);
    void giveUpStarting();
    void poll();
    QCoro::Task<> runPoll(Era::Mark polling);
    void publish(const EngineStatus &answer);
    // A readable status arrived: the engine answers, and the wait for the next one starts over.
    void heard();
    void setNotAnswering(bool notAnswering);

    void follow();
    void handle(const QByteArray &message);
    void newMeeting(const QString &id, const std::optional<QStringList> &targets);
    void apply(const Transcript::Changes &changes);

    void setState(const State &state);
    void setStatus(const std::optional<EngineStatus> &status);
    QProcessEnvironment childEnvironment() const;
    static void killLater(QProcess *process, std::chrono::milliseconds wait);

    // Runs from each readable status while the engine runs; when it fires, the engine is not answering.
    QTimer m_silence;
    WriteQueue m_settingsWrites;
    QStringList m_packageLanguages;
    std::function<void()> m_onRunning;
    QProcess *m_process = nullptr;
    bool m_wantRunning = false;
    // A launch waits for a left-over engine to end.
    bool m_clearingOrphan = false;
    int m_restarts = 0;
    std::unique_ptr<OperatorFeed> m_feed;
    QMap<QString, QString> m_environment;
    int m_launchCount = 0;
    std::chrono::steady_clock::time_point m_launchedAt = std::chrono::steady_clock::now();

    // Ends with this object: work resumed after it is gone touches nothing of it.
    Era m_alive;
    // The status poll that runs; a new one (or none) ends the one before.
    Era m_poll;
    Reads m_settingsReads;
    Reads m_packageReads;

    const QString m_resources;
    // Declared last, so that it ends first: its requests still waiting end while everything
    // their tasks may touch still exists.
    EngineClient m_client;
};
