/*
 * Runs a Python script as a local HTTP server for tests and talks to it in two ways. Files in a
 * temporary state folder carry the canned answers to the script, and the recorded requests and the
 * state back from it; POSTs to its /standin/ paths change the state or release a hold. start() has
 * to succeed first, as it makes the folder and learns the port that url() and the HTTP calls rely
 * on. stop() ends the process but leaves the folder, so what was recorded can still be read until
 * the next start() replaces it.
 */
#include "StandinHub.h"

#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

StandinHub::~StandinHub()
{
    stop();
}

bool StandinHub::start(const QJsonObject &seed)
{
    // A second start() ends the running process before its state folder is replaced below.
    stop();
    const QString script = TestEnvironment::standins() + QStringLiteral("/hub/hub.py");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!QFile::exists(script) || python.isEmpty()) {
        qWarning("stand-in hub: %s or python3 not found", qPrintable(script));
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vorlune-hub-XXXXXX"));
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(stateDir() + QStringLiteral("/stderr.log"));
    // The script gets port 0 rather than a fixed one, and the number it prints as its first line
    // is taken as the port in use.
    QStringList arguments{script, QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state-dir"), stateDir()};
    if (!seed.isEmpty()) {
        const QString seedFile = stateDir() + QStringLiteral("/seed.json");
        // The file object lives only in this block, so its buffered content is written out and
        // closed before the process starts and is told of it.
        QFile file(seedFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(seed).toJson()) < 0) {
            qWarning("stand-in hub: cannot write %s", qPrintable(seedFile));
            return false;
        }
        arguments << QStringLiteral("--seed") << seedFile;
    }
    m_process->start(python, arguments);
    // Python may take a while to start on a busy machine.
    QByteArray line;
    QDeadlineTimer deadline(60000);
    // Output may come in pieces, so they are gathered until a newline shows that the number is
    // whole. The loop also ends at the deadline, or when waitForReadyRead() fails because the
    // process has exited.
    while (!line.contains('\n') && !deadline.hasExpired() && m_process->waitForReadyRead(int(deadline.remainingTime())))
        line += m_process->readAllStandardOutput();
    // "43121\n" gives 43121; empty or non-numeric output gives 0, which counts as a failed start.
    m_port = line.trimmed().toInt();
    if (m_port <= 0) {
        qWarning("stand-in hub did not start: %s", qPrintable(m_process->errorString()));
        stop();
        return false;
    }
    return true;
}

void StandinHub::stop()
{
    // The process gets three seconds to end on its own before it is killed. The port goes back to
    // 0, while m_dir is left alone on purpose of later reads through stateDir().
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
    m_port = 0;
}

QUrl StandinHub::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QString StandinHub::stateDir() const
{
    return m_dir ? m_dir->path() : QString();
}

void StandinHub::useAsHub() const
{
    // The temporary QSettings writes its change out when it is destroyed at the end of this
    // statement. The file lies under the configuration folder in force, so
    // TestEnvironment::isolate() must have run before.
    QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).setValue(QStringLiteral("HubURL"), url().toString());
}

void StandinHub::setAnswer(const QString &route, const QJsonObject &answer)
{
    m_answers.insert(route, answer);
    writeControl();
}

void StandinHub::setAnswerSequence(const QString &route, const QJsonArray &answers)
{
    // The id grows with each call, so setting the same answers again for a route still yields a
    // different entry in the control file. clearAnswers() does not reset the counter, which keeps
    // ids unique for the life of the object.
    m_sequences.insert(route, QJsonObject{{QStringLiteral("id"), ++m_sequenceId}, {QStringLiteral("answers"), answers}});
    writeControl();
}

void StandinHub::clearAnswers()
{
    m_answers = {};
    m_sequences = {};
    writeControl();
}

bool StandinHub::prepareBody(const QString &name, const QByteArray &bytes) const
{
    // Without commit(), QSaveFile discards what was written, so after a failure an earlier body of
    // that name is still whole.
    QSaveFile file(stateDir() + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.commit();
}

void StandinHub::writeControl() const
{
    // The whole file is written anew from both maps each time. commit() renames it into place, so
    // a reader finds either the old content or the new, not a part of it.
    QSaveFile file(stateDir() + QStringLiteral("/control.json"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(
            QJsonDocument(QJsonObject{{QStringLiteral("answers"), m_answers}, {QStringLiteral("sequences"), m_sequences}})
                .toJson());
        file.commit();
    }
}

QList<StandinRequest> StandinHub::requests() const
{
    QList<StandinRequest> requests;
    QFile file(stateDir() + QStringLiteral("/requests.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    while (!file.atEnd()) {
        // Each line is one JSON object. A blank line, or one that does not parse, gives an empty
        // object and is skipped.
        const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
        if (entry.isEmpty())
            continue;
        StandinRequest request;
        request.method = entry.value(QStringLiteral("method")).toString();
        request.path = entry.value(QStringLiteral("path")).toString();
        request.query = entry.value(QStringLiteral("query")).toString();
        const QJsonObject headers = entry.value(QStringLiteral("headers")).toObject();
        for (auto header = headers.begin(); header != headers.end(); ++header)
            request.headers.insert(header.key(), header.value().toString());
        request.body = entry.value(QStringLiteral("body")).toString().toUtf8();
        request.json = entry.value(QStringLiteral("json"));
        request.time = entry.value(QStringLiteral("time")).toDouble();
        requests.append(request);
    }
    return requests;
}

QList<StandinRequest> StandinHub::requests(const QString &route) const
{
    // "POST /api/login" splits at the first space into "POST" and "/api/login". Both must match
    // exactly; the query string is a field of its own and plays no part.
    const QString method = route.section(u' ', 0, 0);
    const QString path = route.section(u' ', 1);
    QList<StandinRequest> matching;
    for (const StandinRequest &request : requests()) {
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

void StandinHub::clearRequests()
{
    QFile file(stateDir() + QStringLiteral("/requests.jsonl"));
    // The log is cut to zero length, not removed, and is not created when it does not exist yet.
    if (file.exists())
        file.resize(0);
}

QJsonObject StandinHub::state() const
{
    QFile file(stateDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool StandinHub::patchState(const QJsonObject &patch) const
{
    return control(QStringLiteral("/standin/state"), patch);
}

bool StandinHub::resetState() const
{
    return control(QStringLiteral("/standin/reset"), QJsonObject());
}

bool StandinHub::release(const QString &hold) const
{
    return control(QStringLiteral("/standin/release"), QJsonObject{{QStringLiteral("hold"), hold}});
}

bool StandinHub::control(const QString &path, const QJsonObject &body) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(url().resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(60000);
    // The reply is declared after the manager and so destroyed before it, which matters because
    // the manager is its parent and would delete it too.
    std::unique_ptr<QNetworkReply> reply(network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished() again, and the loop would then
    // never quit. The transfer timeout bounds the wait otherwise.
    if (!reply->isFinished())
        loop.exec();
    // Without an HTTP answer, as when the connection is refused, the attribute is invalid and
    // reads as 0, so the result is false.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

QJsonObject StandinHub::answerToSeeded(const QString &path) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(url().resolved(QUrl(path)));
    request.setRawHeader("Authorization", "Bearer " + seededToken().toUtf8());
    request.setTransferTimeout(60000);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // The status is not looked at: an error answer with a JSON object as its body is returned like
    // any other. Anything else gives an empty object.
    return QJsonDocument::fromJson(reply->readAll()).object();
}

QString StandinHub::mailedCode(const QString &email) const
{
    const QJsonArray outbox = state().value(QStringLiteral("outbox")).toArray();
    // The search runs from the end, so the last entry wins when an address got several codes.
    for (qsizetype i = outbox.size() - 1; i >= 0; --i) {
        const QJsonObject entry = outbox.at(i).toObject();
        if (entry.value(QStringLiteral("to")).toString() == email) {
            const QString code = entry.value(QStringLiteral("code")).toString();
            // The code is stored without a dash and returned with one after four characters:
            // "ABCD1234" becomes "ABCD-1234".
            return code.left(4) + u'-' + code.mid(4);
        }
    }
    return {};
}
