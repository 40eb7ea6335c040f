#pragma once

#include "base/AppPaths.h"
#include "engine/AnswerOrder.h"
#include "engine/Chunk.h"
#include "engine/EngineSettings.h"
#include "engine/EngineStatus.h"
#include "engine/LogLine.h"
#include "engine/PackageStatus.h"
#include "engine/Transcript.h"
#include "engine/WriteQueue.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class OperatorFeed;
class QProcess;

// The translation engine's supervisor and local client. It runs the engine as a
// child process on a free loopback port, appends its output to
// logs/engine-output.log, relaunches it with growing delays when it exits
// unexpectedly, gives up after repeated exits or a start that never answers,
// and stops it when the console quits. It is also the engine's only client:
// it polls the status, posts settings and commands, and follows the operator
// feed. One object lives for the whole run, on the main thread.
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
        State(Kind kind, const QString &message)
            : m_kind(kind)
            , m_message(message)
        {
        }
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
    // The last readable status. It is kept while a running engine does not answer (a meeting it
    // reported goes on as far as anyone can tell) and cleared when the process exits.
    const std::optional<EngineStatus> &status() const { return m_status; }
    // The engine is running, yet no readable status has come for a few seconds (it hangs, or sends
    // what cannot be read). The next readable status ends it at once. Its signal fires only when it changes.
    bool notAnswering() const { return m_notAnswering; }
    const QList<PackageStatus> &packages() const { return m_packages; }
    const std::optional<EngineSettings> &settings() const { return m_settings; }
    const QList<Chunk> &chunks() const { return m_transcript.chunks(); } // newest first, bounded (Transcript)
    const std::optional<QString> &meetingID() const { return m_transcript.meetingID(); }
    const QStringList &meetingTargets() const { return m_transcript.meetingTargets(); }
    const QList<LogLine> &log() const { return m_transcript.log(); } // newest first, bounded (Transcript)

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
    // The file holding the running engine's process id ("engine.pid" in the support folder).
    static QString pidURL();

    // What the console says of an engine that does not answer, wherever it shows that.
    static const QString notAnsweringText;

    // The engine's local HTTP interface. No request is retried; every failure
    // comes back as a value. Paths are relative to baseURL(), query included
    // ("api/packages?languages=fr,es"). Every exchange has a deadline suited to
    // it: a few seconds for the status, half a minute for a start, ten seconds
    // for anything else.

    // What a POST brought back: the answer's body, and whether the engine answered 200.
    struct Answer {
        QByteArray body;
        bool ok = false;
    };

    // "http://127.0.0.1:" and the port.
    QUrl baseURL() const;
    // GET of a record: nothing without a port, on a transport failure, for any
    // status but 200, for an answer larger than InputLimits::engineAnswerBytes
    // (refused before it is read whole), or when the body does not read as the record.
    template <class Record>
    QCoro::Task<std::optional<Record>> get(const QString &path);
    // GET of any JSON value: nothing as for get(), or when the body is not JSON.
    // An answer other than 200 is no value, so a refused read never looks like
    // an empty document.
    QCoro::Task<std::optional<QJsonValue>> getJSON(const QString &path);
    // POST of a JSON object. Without a port: an empty body and failure; when the
    // engine does not answer (no connection, past the deadline): the body
    // {"detail": "The translation engine is not answering."} and failure; for an
    // answer too large to read, {"detail": "The translation engine sent an answer
    // too large to read."} and failure; otherwise the answer's body, a success
    // exactly when the status is 200.
    QCoro::Task<Answer> send(const QString &path, const QJsonObject &body);
    // The engine's error text in an answer: its "detail", else its "message", when that is text.
    static std::optional<QString> detail(const QByteArray &body);
    // Posts a partial settings object (EngineRequests) to api/settings once every
    // earlier one has been answered, then reloads the settings whatever the answer.
    // Nothing on success, else the engine's error text (which may be nothing too).
    // The patch is taken by value: the write may wait for its turn.
    QCoro::Task<std::optional<QString>> set(QJsonObject patch);
    // Reads api/state and publishes the snapshot when it reads and differs;
    // otherwise the settings keep their value.
    QCoro::Task<> loadSettings();
    // Only while running: reads the packages of packageLanguages() and publishes them when they differ.
    QCoro::Task<> refreshPackages();
    // Asks the engine to download the languages' packages; on success refreshes the package list.
    QCoro::Task<> download(const QStringList &codes);
    // A list that differs (order included) starts a package refresh.
    void setPackageLanguages(const QStringList &codes);

Q_SIGNALS:
    void stateChanged();
    void statusChanged();
    void notAnsweringChanged();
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
    QCoro::Task<> runPoll(TaskToken token);
    void publish(const EngineStatus &answer);
    // A readable status arrived: the engine answers, and the wait for the next one starts over.
    void heard();
    void setNotAnswering(bool notAnswering);

    QUrl address(const QString &path) const;
    QCoro::Task<std::optional<QByteArray>> fetch(const QString &path);

    void follow();
    void handle(const QByteArray &message);
    void newMeeting(const QString &id, const std::optional<QStringList> &targets);
    void apply(const Transcript::Changes &changes);

    void setState(const State &state);
    void setStatus(const std::optional<EngineStatus> &status);
    QProcessEnvironment childEnvironment() const;
    static void cancel(TaskToken &task);
    static void killLater(QProcess *process, int milliseconds);

    State m_state = State::stopped();
    std::optional<EngineStatus> m_status;
    bool m_notAnswering = false;
    // Runs from each readable status while the engine runs; when it fires, the engine is not answering.
    QTimer m_silence;
    QList<PackageStatus> m_packages;
    AnswerOrder m_packagesOrder;
    std::optional<EngineSettings> m_settings;
    AnswerOrder m_settingsOrder;
    WriteQueue m_settingsWrites;
    quint64 m_postsEnded = 0;
    Transcript m_transcript;
    QStringList m_packageLanguages;
    std::function<void()> m_onRunning;
    int m_port = 0;
    QProcess *m_process = nullptr;
    bool m_wantRunning = false;
    // A launch waits for a left-over engine to end.
    bool m_clearingOrphan = false;
    int m_restarts = 0;
    TaskToken m_pollTask;
    std::unique_ptr<OperatorFeed> m_feed;
    // Moves on at every launch (and at destruction): answers to requests made
    // before are not published.
    quint64 m_generation = 0;
    bool m_ending = false;
    QMap<QString, QString> m_environment;
    int m_launchCount = 0;
    std::chrono::steady_clock::time_point m_launchedAt = std::chrono::steady_clock::now();

    const QString m_resources;
    QNetworkAccessManager m_network;
};

template <class Record>
QCoro::Task<std::optional<Record>> Engine::get(const QString &path)
{
    const std::optional<QByteArray> body = co_await fetch(path);
    if (!body)
        co_return std::nullopt;
    co_return Record::decode(*body);
}
