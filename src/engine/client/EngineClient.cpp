/*
 * Sends the engine's requests over loopback HTTP and turns each result into an Outcome. Reads go
 * through read(), which hands back the raw body for readRecord() or glossary() to parse; changes
 * go through command(). Both build the URL with address(), so until launched() has set a port they
 * refuse without sending. Both also mark m_launch before the request and test that mark when the
 * answer comes, before they look at the result or touch a member again, since the engine may have
 * been replaced or this client destroyed meanwhile.
 */
#include "engine/client/EngineClient.h"

#include "base/InputLimits.h"
#include "base/http/HttpExchange.h"
#include "engine/PublishedEngine.h"
#include "engine/client/EngineRequests.h"

#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {
const QString tooLargeText = QStringLiteral("The translation engine sent an answer too large to read.");

// How long a whole exchange with the engine on this computer may take. The status poll asks every
// second or two, so its request gives up after a few seconds and the poll keeps its cadence; a
// start may wait while the engine opens the input and loads the meeting's languages; anything
// else, Stop included, tells within seconds that the engine does not answer.
HttpLimits limits(std::chrono::milliseconds deadline)
{
    return {deadline, deadline, InputLimits::engineAnswerBytes};
}
const HttpLimits statusLimits = limits(3s);
const HttpLimits startLimits = limits(30s);
const HttpLimits otherLimits = limits(10s);

// The text of an exchange that brought no answer: the engine may have acted on it.
QString unansweredText(const HttpOutcome &outcome)
{
    return outcome.tooLarge ? tooLargeText : PublishedEngine::notAnsweringText;
}
}

EngineClient::EngineClient()
    : m_exchanges(std::make_unique<QObject>())
{
}

EngineClient::~EngineClient()
{
    // Work that resumes from here on (the exchanges aborted below) finds its launch gone.
    m_launch.advance();
    // Must follow the advance: a request resumed by this reset would otherwise still count as
    // current, and command() would go on to use members of a client being destroyed.
    m_exchanges.reset();
}

void EngineClient::launched(int port)
{
    m_port = port;
    // The port cannot tell launches apart, since a new one may get the same number; the era can.
    m_launch.advance();
}

void EngineClient::launchEnded()
{
    // A request made after this still goes to the old port and takes its mark in the new era, so
    // it turns stale at the next launch.
    m_launch.advance();
}

QUrl EngineClient::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl EngineClient::feedAddress() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/operator").arg(m_port));
}

QUrl EngineClient::signAddress() const
{
    return baseURL().resolved(QUrl(QStringLiteral("print")));
}

// The address of a path below the base address ("api/packages?languages=fr,es"); invalid when
// there is no port yet.
QUrl EngineClient::address(const QString &path) const
{
    if (m_port == 0)
        return {};
    return baseURL().resolved(QUrl(path));
}

std::optional<QString> EngineClient::detail(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Covers an empty body and broken JSON too: both parse to a null document, which is no object.
    if (!document.isObject())
        return std::nullopt;
    // The first member that is text wins, even when empty: {"detail": [], "message": "Busy"} gives
    // "Busy", but {"detail": "", "message": "Busy"} gives "".
    for (const char *member : {"detail", "message"}) {
        const QJsonValue value = document.object().value(QLatin1StringView(member));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

// The path is taken by value because the coroutine still needs it after suspending, when the
// caller's string may be gone.
QCoro::Task<Outcome<QByteArray>> EngineClient::read(QString path)
{
    const QUrl url = address(path);
    if (!url.isValid())
        co_return Outcome<QByteArray>::refused({});
    const Era::Mark launch = m_launch.mark();
    const HttpOutcome outcome = co_await HttpExchange::get(QNetworkRequest(url),
                                                           path == QLatin1StringView("api/status") ? statusLimits : otherLimits,
                                                           HttpExchange::Redirects::SameOrigin, m_exchanges.get());
    if (!launch.current())
        co_return Outcome<QByteArray>::stale();
    if (!outcome.answered)
        co_return Outcome<QByteArray>::unknown({unansweredText(outcome)});
    // Any other code is refused, a 204 included.
    if (outcome.status != 200)
        co_return Outcome<QByteArray>::refused({detail(outcome.body).value_or(QString())});
    co_return Outcome<QByteArray>::done(outcome.body);
}

template <class Record>
QCoro::Task<Outcome<Record>> EngineClient::readRecord(QString path)
{
    const Outcome<QByteArray> body = co_await read(path);
    // Carries a refused, unknown or stale outcome over to the record's type unchanged.
    if (!body.isDone())
        co_return Outcome<Record>::from(body);
    std::optional<Record> record = Record::decode(body.value());
    if (!record)
        co_return Outcome<Record>::refused({});
    co_return Outcome<Record>::done(std::move(*record));
}

QCoro::Task<Outcome<EngineStatus>> EngineClient::status()
{
    return readRecord<EngineStatus>(QStringLiteral("api/status"));
}

QCoro::Task<Outcome<EngineSettings>> EngineClient::settings()
{
    return readRecord<EngineSettings>(QStringLiteral("api/state"));
}

QCoro::Task<Outcome<PackageList>> EngineClient::packages(QStringList codes)
{
    // An empty list still sends the parameter, as "languages=".
    return readRecord<PackageList>(QStringLiteral("api/packages?languages=") + codes.join(QLatin1Char(',')));
}

QCoro::Task<Outcome<QJsonObject>> EngineClient::glossary(QString lang)
{
    const Outcome<QByteArray> body = co_await read(QStringLiteral("api/glossary?lang=") + lang);
    if (!body.isDone())
        co_return Outcome<QJsonObject>::from(body);
    const QJsonDocument document = QJsonDocument::fromJson(body.value());
    if (!document.isObject())
        co_return Outcome<QJsonObject>::refused({});
    co_return Outcome<QJsonObject>::done(document.object());
}

QCoro::Task<Outcome<>> EngineClient::command(QString path, QJsonObject body, QString refusal)
{
    const QUrl url = address(path);
    // Nothing has been sent here, so this is a plain refusal and m_commandsEnded stays as it is.
    if (!url.isValid())
        co_return Outcome<>::refused({refusal});
    const Era::Mark launch = m_launch.mark();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const HttpOutcome outcome = co_await HttpExchange::post(request, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                                            path == QLatin1StringView("api/start") ? startLimits : otherLimits,
                                                            m_exchanges.get());
    if (!launch.current())
        co_return Outcome<>::stale();
    // Comes after the stale check, because the member may be gone by then, and before the result
    // is examined, so that a refused or unanswered command also makes earlier command marks stale:
    // the engine may have acted on it.
    m_commandsEnded.advance();
    if (!outcome.answered)
        co_return Outcome<>::unknown({unansweredText(outcome)});
    if (outcome.status != 200) {
        const QString text = detail(outcome.body).value_or(QString());
        // An empty text from the engine counts as none, so {"detail": ""} also falls back to the
        // command's own words.
        co_return Outcome<>::refused({text.isEmpty() ? refusal : text});
    }
    co_return Outcome<>::done();
}

QCoro::Task<Outcome<>> EngineClient::changeSettings(QJsonObject patch, QString refusal)
{
    // No coroutine itself: command() copies its arguments into its own frame, so these parameters
    // may end before the task does.
    return command(QStringLiteral("api/settings"), patch, refusal);
}

QCoro::Task<Outcome<>> EngineClient::start(std::optional<EngineSettings> settings)
{
    return command(QStringLiteral("api/start"), EngineRequests::start(settings), QStringLiteral("Could not start."));
}

QCoro::Task<Outcome<>> EngineClient::stop()
{
    return command(QStringLiteral("api/stop"), QJsonObject(), QString());
}

QCoro::Task<Outcome<>> EngineClient::playTestSentence()
{
    return command(QStringLiteral("api/test-voice"), QJsonObject(), QString());
}

QCoro::Task<Outcome<>> EngineClient::download(QStringList codes)
{
    return command(QStringLiteral("api/packages/download"), EngineRequests::download(codes), QString());
}

QCoro::Task<Outcome<>> EngineClient::remove(QString code)
{
    return command(QStringLiteral("api/packages/remove"), EngineRequests::remove(code), QStringLiteral("Could not remove it."));
}

QCoro::Task<Outcome<>> EngineClient::saveGlossary(QString lang, QJsonObject document)
{
    return command(QStringLiteral("api/glossary?lang=") + lang, document, QStringLiteral("Could not save."));
}
