#include "engine/Transcript.h"

#include "engine/JsonReader.h"

#include <algorithm>

namespace {

// One message of the feed, read in a single pass: its type and the members each type carries.
// A line's members keep the line's strict rules (a line is read whole or not at all); a meeting's
// languages and a log line's level and text are taken only when they are text.
struct FeedMessage {
    std::optional<QString> type;
    Chunk chunk; // chunk.meeting is also a "meeting" message's id
    bool wholeChunk = false;
    std::optional<QStringList> targets;
    std::optional<QString> level;
    std::optional<QString> text;

    void read(JsonReader &r)
    {
        r.optional("type", type);
        r.part(chunk, wholeChunk);
        r.loose("targets", targets);
        r.loose("level", level);
        r.loose("text", text);
    }
};

} // namespace

Transcript::Changes Transcript::handle(const QByteArray &message)
{
    std::optional<FeedMessage> read = JsonReader::decode<FeedMessage>(message);
    if (!read || !read->type)
        return {};
    const QString &kind = *read->type;
    if (kind == QLatin1StringView("meeting")) {
        if (!read->chunk.meeting)
            return {};
        return newMeeting(*read->chunk.meeting, read->targets);
    }
    if (kind == QLatin1StringView("chunk")) {
        if (!read->wholeChunk)
            return {};
        return addChunk(std::move(read->chunk));
    }
    if (kind == QLatin1StringView("log"))
        return addLog(LogLine::create(read->level, read->text));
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

Transcript::Changes Transcript::addChunk(Chunk &&chunk)
{
    Changes changes;
    if (chunk.meeting && !chunk.meeting->isEmpty()) {
        if (!m_meetingID) {
            // The lines already held stay: they were of this meeting before its id was known.
            m_meetingID = *chunk.meeting;
            changes.meetingID = true;
        } else if (*m_meetingID != *chunk.meeting) {
            return changes;
        }
    } else if (!m_chunks.isEmpty() && chunk.seq < m_chunks.first().seq) {
        // Without a meeting id, a smaller number means the engine started counting again.
        m_chunks.clear();
    }
    changes.chunks = true;
    const auto same = std::find_if(m_chunks.begin(), m_chunks.end(),
                                   [&](const Chunk &held) { return held.seq == chunk.seq; });
    if (same != m_chunks.end()) {
        *same = std::move(chunk);
        return changes;
    }
    m_chunks.prepend(std::move(chunk));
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
