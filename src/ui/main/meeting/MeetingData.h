#pragma once

#include "engine/Chunk.h"
#include "engine/EngineStatus.h"
#include "engine/LogLine.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What the live views (statistics, transcript, activity log) read: the engine's published status,
// transcript, log and last meeting's languages, and the congregation's chosen target languages.
// The application reads them from its model (ModelMeetingData); tests and benchmarks hand in
// recorded values. Each value has its own change signal so that a view redraws only what moved.
class MeetingData : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const std::optional<EngineStatus> &status() const = 0;
    // Newest first, at most 300.
    virtual const QList<Chunk> &chunks() const = 0;
    // Newest first, at most 200.
    virtual const QList<LogLine> &log() const = 0;
    // The target languages of the current or last meeting.
    virtual const QStringList &meetingTargets() const = 0;
    // The congregation's chosen target languages, in their order.
    virtual QStringList targets() const = 0;
    // Phones on one language, or none when that is not known.
    virtual std::optional<qint64> listeners(const QString &code) const = 0;

    // A status is held and its pipeline runs.
    bool meetingRunning() const;

Q_SIGNALS:
    void statusChanged();
    void chunksChanged();
    void logChanged();
    void meetingTargetsChanged();
    void targetsChanged();
};
