#pragma once

#ifndef VORLUNE_ENGINE_CLIENT
#error "The engine's client belongs to core: views read PublishedEngine and start engine work through core."
#endif

#include "base/Era.h"
#include "base/Outcome.h"
#include "engine/EngineSettings.h"
#include "engine/EngineStatus.h"
#include "engine/PackageStatus.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The engine's local HTTP interface: one call per route, each ending in an outcome, and no
// request ever retried. It talks to the launch of the engine that runs now, on its loopback port;
// an answer that comes back once that launch has ended (or this client is gone) is stale.
//
// A read is done with its record when the engine answered 200 with a body that reads as the
// record; refused for any other answer, and when there is no port to ask; unknown when no answer
// could be read (no connection, past its deadline, larger than InputLimits::engineAnswerBytes).
//
// A command is done when the engine answered 200; refused with the engine's error text (detail()),
// or the command's own words when it gave none (some commands have none: the text is then empty),
// for any other answer and when there is no port; unknown, with a text that says so, when no
// answer could be read, since the engine may have acted on it.
//
// Every exchange has a deadline suited to it: a few seconds for the status, half a minute for a
// start, ten seconds for anything else.
class EngineClient {
public:
    EngineClient();
    // Requests still waiting end now, stale.
    ~EngineClient();
    EngineClient(const EngineClient &) = delete;
    EngineClient &operator=(const EngineClient &) = delete;

    // A new launch listens on `port`: answers to requests asked before are stale.
    void launched(int port);
    // The launch asked until now is on its way out (restarted, exited): answers to requests asked
    // before are stale. The port stays until the next launch.
    void launchEnded();
    // The loopback port of the current launch; 0 means no port yet.
    int port() const { return m_port; }

    // "http://127.0.0.1:" and the port.
    QUrl baseURL() const;
    // The operator feed's WebSocket.
    QUrl feedAddress() const;
    // The printable sign with the listener link and its QR code.
    QUrl signAddress() const;

    // api/status: the poll's one request.
    QCoro::Task<Outcome<EngineStatus>> status();
    // api/state: the settings snapshot.
    QCoro::Task<Outcome<EngineSettings>> settings();
    // api/packages of these languages.
    QCoro::Task<Outcome<PackageList>> packages(QStringList codes);
    // api/glossary of one language: the document, any JSON object.
    QCoro::Task<Outcome<QJsonObject>> glossary(QString lang);

    // api/settings: a partial settings object (EngineRequests); `refusal` when the engine gives no text.
    QCoro::Task<Outcome<>> changeSettings(QJsonObject patch, QString refusal = {});
    // api/start: the meeting on the microphone, and the input the settings name.
    QCoro::Task<Outcome<>> start(std::optional<EngineSettings> settings);
    QCoro::Task<Outcome<>> stop();
    QCoro::Task<Outcome<>> playTestSentence();
    QCoro::Task<Outcome<>> download(QStringList codes);
    QCoro::Task<Outcome<>> remove(QString code);
    QCoro::Task<Outcome<>> saveGlossary(QString lang, QJsonObject document);

    // Stale once a command's exchange ended after it was taken: a status asked before a command
    // (a stop, a start) was answered may show the pipeline as it was before it.
    Era::Mark commandMark() const { return m_commandsEnded.mark(); }

    // The engine's error text in an answer: its "detail", else its "message", when that is text.
    static std::optional<QString> detail(const QByteArray &body);

private:
    QUrl address(const QString &path) const;
    QCoro::Task<Outcome<QByteArray>> read(QString path);
    template <class Record>
    QCoro::Task<Outcome<Record>> readRecord(QString path);
    QCoro::Task<Outcome<>> command(QString path, QJsonObject body, QString refusal);

    int m_port = 0;
    // A new era at every launch and end of a launch, and at destruction.
    Era m_launch;
    Era m_commandsEnded;
    // Its destruction ends every exchange still waiting.
    std::unique_ptr<QObject> m_exchanges;
};
