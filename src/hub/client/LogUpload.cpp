/*
 * Sends log lines, a facts entry and the operator's note to the hub, and returns the reference the
 * hub gives them. The lines and the note are cut to their limits before the body is built, and the
 * answer is checked before its reference is read.
 */
#include "hub/client/HubClient.h"

#include "hub/HubJson.h"
#include "hub/client/HubStatusRules.h"
#include "hub/client/HubTransport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
constexpr qsizetype maxNoteCharacters = 1000;

// The newest lines that fit the caps, oldest first, then the facts entry last.
QJsonArray keptLines(const QList<QJsonObject> &lines, const QString &facts)
{
    // Added after the caps are applied, so the facts go along even when no line fits. The time is
    // in seconds: 1500 ms becomes 1.5.
    const QJsonObject factsEntry{
        {QStringLiteral("t"), QDateTime::currentMSecsSinceEpoch() / 1000.0},
        {QStringLiteral("lvl"), QStringLiteral("INFO")},
        {QStringLiteral("src"), QStringLiteral("app")},
        {QStringLiteral("msg"), facts},
    };
    QList<QJsonObject> newestFirst;
    qsizetype total = 0;
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        // The extra byte stands for the comma between array entries.
        const qsizetype size = QJsonDocument(*line).toJson(QJsonDocument::Compact).size() + 1;
        // Stops at the first line that does not fit, so the kept lines have no gap. With a cap of
        // 100 bytes and sizes 10, 60, 50 (newest last), only the 50 is kept.
        if (total + size > HubClient::logUploadBytes || newestFirst.size() >= HubClient::logUploadLines)
            break;
        total += size;
        newestFirst.append(*line);
    }
    QJsonArray kept;
    for (auto line = newestFirst.crbegin(); line != newestFirst.crend(); ++line)
        kept.append(*line);
    kept.append(factsEntry);
    return kept;
}

// The first characters as a reader counts them (a letter with its accents is one).
QString firstCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = characters.toNextBoundary();
        if (next == -1)
            return text;
        // Always a grapheme boundary, so the cut never splits a surrogate pair.
        end = next;
    }
    return text.left(end);
}
}

QCoro::Task<qint64> HubClient::sendLogs(QList<QJsonObject> lines, QString facts, QString note, QString token)
{
    const QJsonObject body{
        {QStringLiteral("kind"), QStringLiteral("manual")},
        {QStringLiteral("lines"), keptLines(lines, facts)},
        {QStringLiteral("note"), firstCharacters(note, maxNoteCharacters)},
    };
    const Answer answer = co_await send(QStringLiteral("/api/vl/logs"), body, token);
    check(answer);
    const std::optional<qint64> reference = HubJson::integer(answer.object, QStringLiteral("ref"));
    if (!reference)
        throw Failure(QStringLiteral("The logs were not stored. Try again later."));
    co_return *reference;
}
