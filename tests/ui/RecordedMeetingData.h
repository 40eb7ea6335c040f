#pragma once

// The live views' values played from recordings: operator-feed messages go through the engine's
// own transcript merging (numbered lines updated in place, newest first, capped), and the status
// is a decoded status answer or a record built by the test.

#include "engine/Transcript.h"
#include "ui/main/meeting/MeetingData.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

class RecordedMeetingData final : public MeetingData {
public:
    using MeetingData::MeetingData;

    const std::optional<EngineStatus> &status() const override { return m_status; }
    const QList<Chunk> &chunks() const override { return m_transcript.chunks(); }
    const QList<LogLine> &log() const override { return m_transcript.log(); }
    const QStringList &meetingTargets() const override { return m_transcript.meetingTargets(); }
    QStringList targets() const override { return m_targets; }
    std::optional<qint64> listeners(const QString &code) const override
    {
        const auto found = m_listeners.constFind(code);
        return found == m_listeners.constEnd() ? std::nullopt : std::optional<qint64>(*found);
    }

    // One operator-feed message, as the engine host applies it.
    void feed(const QByteArray &message)
    {
        const Transcript::Changes changes = m_transcript.handle(message);
        if (changes.chunks)
            Q_EMIT chunksChanged();
        if (changes.meetingTargets)
            Q_EMIT meetingTargetsChanged();
        if (changes.log)
            Q_EMIT logChanged();
    }
    void feed(const QJsonObject &message) { feed(QJsonDocument(message).toJson(QJsonDocument::Compact)); }

    void setStatus(const std::optional<EngineStatus> &status)
    {
        m_status = status;
        Q_EMIT statusChanged();
    }
    // A status answer of the engine; fails the test when it does not read.
    bool setStatusJson(const QByteArray &json)
    {
        const std::optional<EngineStatus> status = EngineStatus::decode(json);
        if (status)
            setStatus(status);
        return status.has_value();
    }
    void setTargets(const QStringList &targets)
    {
        m_targets = targets;
        Q_EMIT targetsChanged();
    }
    void setListeners(const QMap<QString, qint64> &listeners)
    {
        m_listeners = listeners;
        Q_EMIT statusChanged();
    }

private:
    std::optional<EngineStatus> m_status;
    Transcript m_transcript;
    QStringList m_targets{QStringLiteral("fr")};
    QMap<QString, qint64> m_listeners;
};

// A status record of a running meeting with nothing counted yet.
inline EngineStatus runningStatus()
{
    EngineStatus status;
    status.pipeline.running = true;
    return status;
}
