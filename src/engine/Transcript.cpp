#include "engine/Transcript.h"

#include "base/InputLimits.h"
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

void cut(QString &text)
{
    text = InputLimits::readable(text);
}

void cut(std::optional<QString> &text)
{
    if (text)
        cut(*text);
}

// Only for showing: every text of the line is cut to a readable length.
void cutTexts(Chunk &chunk)
{
    cut(chunk.en);
    cut(chunk.src);
    cut(chunk.note);
    cut(chunk.cut_reason);
    for (Chunk::Out &out : chunk.langs) {
        cut(out.text);
        cut(out.note);
        cut(out.engine);
    }
}

qsizetype textBytes(const QString &text)
{
    return text.size() * qsizetype(sizeof(QChar));
}

qsizetype textBytes(const std::optional<QString> &text)
{
    return text ? textBytes(*text) : 0;
}

// The memory a line holds, near enough to bound the transcript by it.
qsizetype heldBytes(const Chunk &chunk)
{
    qsizetype bytes = sizeof(Chunk) + textBytes(chunk.meeting) + textBytes(chunk.cut_reason) + textBytes(chunk.en)
        + textBytes(chunk.src) + textBytes(chunk.note);
    for (auto out = chunk.langs.cbegin(); out != chunk.langs.cend(); ++out) {
        bytes += sizeof(Chunk::Out) + textBytes(out.key()) + textBytes(out->text) + textBytes(out->note)
            + textBytes(out->engine);
    }
    return bytes;
}

qsizetype heldBytes(const LogLine &line)
{
    return sizeof(LogLine) + textBytes(line.text);
}

// Drops the oldest entries (at the end) while there are more than the count or their memory
// passes the budget; the newest entry always stays.
template <class T>
void bound(QList<T> &list, qsizetype count, qsizetype budget)
{
    if (list.size() > count)
        list.resize(count);
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        bytes += heldBytes(list.at(i));
        if (bytes > budget && i > 0) {
            list.resize(i);
            return;
        }
    }
}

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
    if (kind == QLatin1StringView("log")) {
        LogLine line = LogLine::create(read->level, read->text);
        cut(line.text);
        return addLog(line);
    }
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
    cutTexts(chunk);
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
    const auto same = std::find_if(m_chunks.begin(), m_chunks.end(), [&](const Chunk &held) { return held.seq == chunk.seq; });
    if (same != m_chunks.end())
        *same = std::move(chunk);
    else
        m_chunks.prepend(std::move(chunk));
    // An updated line may have grown past the budget too.
    bound(m_chunks, maxChunks, InputLimits::transcriptBytes);
    return changes;
}

Transcript::Changes Transcript::addLog(const LogLine &line)
{
    m_log.prepend(line);
    bound(m_log, maxLog, InputLimits::logBytes);
    Changes changes;
    changes.log = true;
    return changes;
}
