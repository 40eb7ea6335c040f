#pragma once

#include "engine/Chunk.h"
#include "engine/LogLine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the operator feed collects: the current meeting's transcript lines
// (newest arrival first, an updated line keeping its place), the meeting's id
// and target languages, and the engine's log lines (newest first). Every text
// of a line is cut to InputLimits::readable() as it arrives, and both lists are
// capped by count and by the memory of their texts (InputLimits::transcriptBytes,
// InputLimits::logBytes; the newest entry always stays), so that long meetings
// stay cheap to show and a broken engine cannot grow them without bound.
class Transcript {
public:
    static constexpr qsizetype maxChunks = 300;
    static constexpr qsizetype maxLog = 200;

    // Which published values an operation assigned (an assignment may leave the value as it was).
    struct Changes {
        bool chunks = false;
        bool meetingID = false;
        bool meetingTargets = false;
        bool log = false;
    };

    const QList<Chunk> &chunks() const { return m_chunks; }
    const std::optional<QString> &meetingID() const { return m_meetingID; }
    const QStringList &meetingTargets() const { return m_meetingTargets; }
    const QList<LogLine> &log() const { return m_log; }

    // Applies one text message of the feed; anything unreadable or of another type changes nothing.
    Changes handle(const QByteArray &message);
    // A meeting began or its languages changed: a new id starts a new transcript;
    // targets, when given, replace the meeting's languages.
    Changes newMeeting(const QString &id, const std::optional<QStringList> &targets);

private:
    Changes addChunk(Chunk &&chunk);
    Changes addLog(const LogLine &line);

    QList<Chunk> m_chunks;
    std::optional<QString> m_meetingID;
    QStringList m_meetingTargets;
    QList<LogLine> m_log;
};
