// The engine's local HTTP interface: GET of records and JSON, POST of JSON
// bodies, the settings change and load, and the package list and downloads.
#include "engine/client/Engine.h"

#include "base/BoundedRead.h"
#include "base/InputLimits.h"
#include "base/ReplyDeadline.h"
#include "base/TimeScale.h"
#include "engine/client/EngineRequests.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QByteArray notAnsweringBody = QByteArrayLiteral(R"({"detail": "The translation engine is not answering."})");
const QByteArray tooLarge = QByteArrayLiteral(R"({"detail": "The translation engine sent an answer too large to read."})");

// The request never got an HTTP answer (no connection, time-out, connection lost mid-answer).
bool transportFailed(const QNetworkReply &reply)
{
    const int error = reply.error();
    return !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        || (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied);
}

// How long a whole exchange with the engine on this computer may take. The status poll asks every
// second or two, so its request gives up after a few seconds and the poll keeps its cadence; a
// start may wait while the engine opens the input and loads the meeting's languages; anything
// else, Stop included, tells within seconds that the engine does not answer.
std::chrono::milliseconds deadline(QNetworkAccessManager::Operation operation, const QString &path)
{
    const bool post = operation == QNetworkAccessManager::PostOperation;
    if (!post && path == QLatin1StringView("api/status"))
        return TimeScale::peerLimit(3s);
    return TimeScale::peerLimit(post && path == QLatin1StringView("api/start") ? 30s : 10s);
}
}

QUrl Engine::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// The address of a path below the base address; invalid when there is no port
// yet, and once the object is being destroyed.
QUrl Engine::address(const QString &path) const
{
    if (m_port == 0 || m_ending)
        return {};
    return baseURL().resolved(QUrl(path));
}

QCoro::Task<std::optional<QByteArray>> Engine::fetch(const QString &path)
{
    const QUrl url = address(path);
    if (!url.isValid())
        co_return std::nullopt;
    QPointer<QNetworkReply> reply = m_network.get(QNetworkRequest(url));
    ReplyDeadline::set(reply, deadline(QNetworkAccessManager::GetOperation, path));
    const std::shared_ptr<QByteArray> body = BoundedRead::start(reply, InputLimits::engineAnswerBytes);
    co_await qCoro(reply.get()).waitForFinished();
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    if (!BoundedRead::finish(*reply, *body, InputLimits::engineAnswerBytes) || transportFailed(*reply)
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    co_return *body;
}

QCoro::Task<std::optional<QJsonValue>> Engine::getJSON(const QString &path)
{
    const std::optional<QByteArray> body = co_await fetch(path);
    if (!body)
        co_return std::nullopt;
    QJsonParseError error;
    // Wrapped in an array so that any JSON value parses, not only objects and arrays.
    const QJsonDocument document = QJsonDocument::fromJson("[" + *body + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        co_return std::nullopt;
    co_return document.array().first();
}

QCoro::Task<Engine::Answer> Engine::send(const QString &path, const QJsonObject &body)
{
    const QUrl url = address(path);
    if (!url.isValid())
        co_return Answer{};
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QPointer<QNetworkReply> reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    ReplyDeadline::set(reply, deadline(QNetworkAccessManager::PostOperation, path));
    const std::shared_ptr<QByteArray> answer = BoundedRead::start(reply, InputLimits::engineAnswerBytes);
    co_await qCoro(reply.get()).waitForFinished();
    if (!reply)
        co_return Answer{notAnsweringBody, false, true};
    ++m_postsEnded;
    reply->deleteLater();
    if (!BoundedRead::finish(*reply, *answer, InputLimits::engineAnswerBytes))
        co_return Answer{tooLarge, false, true};
    if (transportFailed(*reply))
        co_return Answer{notAnsweringBody, false, true};
    co_return Answer{*answer, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200};
}

QCoro::Task<Outcome<QByteArray>> Engine::post(QString path, QJsonObject body, QString refusal)
{
    const Era::Mark launch = m_launch.mark();
    const Answer answer = co_await send(path, body);
    if (!launch.current())
        co_return Outcome<QByteArray>::stale();
    if (answer.ok)
        co_return Outcome<QByteArray>::done(answer.body);
    const QString text = detail(answer.body).value_or(QString());
    if (answer.unanswered)
        co_return Outcome<QByteArray>::unknown({text});
    co_return Outcome<QByteArray>::refused({text.isEmpty() ? refusal : text});
}

std::optional<QString> Engine::detail(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    for (const char *member : {"detail", "message"}) {
        const QJsonValue value = document.object().value(QLatin1StringView(member));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

QCoro::Task<Outcome<>> Engine::set(QJsonObject patch, QString refusal)
{
    const Era::Mark alive = m_alive.mark();
    co_await m_settingsWrites.enter();
    const Outcome<QByteArray> answer = co_await post(QStringLiteral("api/settings"), patch, refusal);
    if (!alive.current())
        co_return Outcome<>::stale();
    m_settingsWrites.leave();
    // Whatever the answer, the published settings show what the engine now holds.
    co_await loadSettings();
    co_return answer.withoutValue();
}

QCoro::Task<> Engine::loadSettings()
{
    const Era::Mark launch = m_launch.mark();
    const quint64 asked = m_settingsReads.ask();
    const std::optional<EngineSettings> answer = co_await get<EngineSettings>(QStringLiteral("api/state"));
    if (!launch.current() || !answer || !m_settingsReads.take(asked) || answer == m_settings)
        co_return;
    m_settings = answer;
    Q_EMIT settingsChanged();
}

QCoro::Task<> Engine::refreshPackages()
{
    if (m_state.kind() != State::Running)
        co_return;
    const Era::Mark launch = m_launch.mark();
    const quint64 asked = m_packageReads.ask();
    const std::optional<PackageList> answer = co_await get<PackageList>(QStringLiteral("api/packages?languages=")
                                                                        + m_packageLanguages.join(QLatin1Char(',')));
    if (!launch.current() || !answer || !m_packageReads.take(asked) || answer->packages == m_packages)
        co_return;
    m_packages = answer->packages;
    Q_EMIT packagesChanged();
}

void Engine::setPackageLanguages(const QStringList &codes)
{
    if (codes == m_packageLanguages)
        return;
    m_packageLanguages = codes;
    refreshPackages();
}

QCoro::Task<Outcome<>> Engine::download(QStringList codes)
{
    const Outcome<QByteArray> answer = co_await post(QStringLiteral("api/packages/download"), EngineRequests::download(codes));
    // Done: the engine of this launch answered, so it is still there.
    if (answer.isDone())
        co_await refreshPackages();
    co_return answer.withoutValue();
}
