#include "engine/Transcript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

std::optional<QStringList> textList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

Transcript::Changes Transcript::handle(const QByteArray &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1StringView("type"));
    if (!type.isString())
        return {};
    const QString kind = type.toString();
    if (kind == QLatin1StringView("meeting")) {
        const QJsonValue id = object.value(QLatin1StringView("meeting"));
        if (!id.isString())
            return {};
        return newMeeting(id.toString(), textList(object.value(QLatin1StringView("targets"))));
    }
    if (kind == QLatin1StringView("chunk"))
        return addChunk(message);
    if (kind == QLatin1StringView("log"))
        return addLog(LogLine::fromMessage(object));
    return {};
}

Transcript::Changes Transcript::newMeeting(const QString &id, const std::optional<QStringList> &targets)
{
    Changes changes;
    if (m_meetingID != id) {
        m_meetingID = id;
        m_chunks.clear();
        changes.meetingID = changes.chunks = true;
    }
    if (targets) {
        m_meetingTargets = *targets;
        changes.meetingTargets = true;
    }
    return changes;
}

Transcript::Changes Transcript::addChunk(const QByteArray &message)
{
    std::optional<Chunk> chunk = Chunk::decode(message);
    if (!chunk)
        return {};
    Changes changes;
    if (chunk->meeting && !chunk->meeting->isEmpty()) {
        if (!m_meetingID) {
            // The lines already held stay: they were of this meeting before its id was known.
            m_meetingID = *chunk->meeting;
            changes.meetingID = true;
        } else if (*m_meetingID != *chunk->meeting) {
            return changes;
        }
    } else if (!m_chunks.isEmpty() && chunk->seq < m_chunks.first().seq) {
        // Without a meeting id, a smaller number means the engine started counting again.
        m_chunks.clear();
    }
    changes.chunks = true;
    const auto same = std::find_if(m_chunks.begin(), m_chunks.end(),
                                   [&](const Chunk &held) { return held.seq == chunk->seq; });
    if (same != m_chunks.end()) {
        *same = std::move(*chunk);
        return changes;
    }
    m_chunks.prepend(std::move(*chunk));
    if (m_chunks.size() > maxChunks)
        m_chunks.resize(maxChunks);
    return changes;
}

Transcript::Changes Transcript::addLog(const LogLine &line)
{
    m_log.prepend(line);
    if (m_log.size() > maxLog)
        m_log.resize(maxLog);
    Changes changes;
    changes.log = true;
    return changes;
}
