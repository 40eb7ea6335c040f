#pragma once

#ifndef VORLUNE_ENGINE_CLIENT
#error "The engine's client belongs to core: views read PublishedEngine and start engine work through core."
#endif

#include "base/AppPaths.h"
#include "base/Era.h"
#include "base/Outcome.h"
#include "engine/PublishedEngine.h"
#include "engine/client/WriteQueue.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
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
// feed, and publishes what it learns (PublishedEngine). One object lives for the
// whole run, on the main thread.
class Engine final : public PublishedEngine {
    Q_OBJECT

public:
    // resources: the folder holding python/bin/python3, engine/ and bin/; empty
    // or missing means there is none. The product passes AppPaths::resources().
    explicit Engine(const QString &resources = AppPaths::resources(), QObject *parent = nullptr);
    // Ends the poll and feed tasks. The child process is a QProcess owned by
    // this object, so a process still running is killed with it.
    ~Engine() override;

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

    // The engine's local HTTP interface. No request is retried; every failure
    // comes back as a value. Paths are relative to baseURL(), query included
    // ("api/packages?languages=fr,es"). Every exchange has a deadline suited to
    // it: a few seconds for the status, half a minute for a start, ten seconds
    // for anything else.

    // What a POST brought back: the answer's body, and whether the engine answered 200.
    struct Answer {
        QByteArray body;
        bool ok = false;
        // No answer that could be read came back (no connection, time-out, too large): the engine
        // may have acted on the request.
        bool unanswered = false;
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
    // send() as an outcome: done with the body when the engine answered 200; refused with the
    // engine's error text (detail()), or `refusal` when it gave none, for any other answer and when
    // there is no port to send to; unknown with the engine's text when no answer could be read;
    // stale when the engine it went to exited or was restarted (or this object is being destroyed)
    // before the answer came.
    // An empty `refusal` is for callers that show no refusal of their own.
    QCoro::Task<Outcome<QByteArray>> post(QString path, QJsonObject body, QString refusal = {});
    // The engine's error text in an answer: its "detail", else its "message", when that is text.
    static std::optional<QString> detail(const QByteArray &body);
    // Posts a partial settings object (EngineRequests) to api/settings once every
    // earlier one has been answered, then reloads the settings whatever the answer, and ends as
    // post() does. The patch is taken by value: the write may wait for its turn.
    QCoro::Task<Outcome<>> set(QJsonObject patch, QString refusal = {});
    // Reads api/state and publishes the snapshot when it reads and differs;
    // otherwise the settings keep their value.
    QCoro::Task<> loadSettings();
    // Only while running: reads the packages of packageLanguages() and publishes them when they differ.
    QCoro::Task<> refreshPackages();
    // Asks the engine to download the languages' packages; on success refreshes the package list.
    QCoro::Task<Outcome<>> download(QStringList codes);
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

    QUrl address(const QString &path) const;
    QCoro::Task<std::optional<QByteArray>> fetch(const QString &path);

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
    quint64 m_postsEnded = 0;
    QStringList m_packageLanguages;
    std::function<void()> m_onRunning;
    int m_port = 0;
    QProcess *m_process = nullptr;
    bool m_wantRunning = false;
    // A launch waits for a left-over engine to end.
    bool m_clearingOrphan = false;
    int m_restarts = 0;
    std::unique_ptr<OperatorFeed> m_feed;
    bool m_ending = false;
    QMap<QString, QString> m_environment;
    int m_launchCount = 0;
    std::chrono::steady_clock::time_point m_launchedAt = std::chrono::steady_clock::now();

    // Ends with this object: work resumed after it is gone touches nothing of it.
    Era m_alive;
    // A new era at every launch, restart and exit of the engine (and at destruction): answers to
    // requests made before are not published, and a POST answered after it is stale.
    Era m_launch;
    // The status poll that runs; a new one (or none) ends the one before.
    Era m_poll;
    Reads m_settingsReads;
    Reads m_packageReads;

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
