#pragma once

#include "engine/Chunk.h"
#include "engine/EngineSettings.h"
#include "engine/EngineStatus.h"
#include "engine/LogLine.h"
#include "engine/PackageStatus.h"
#include "engine/Transcript.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What the translation engine's supervisor publishes: the supervisor's state, the engine's status,
// packages and settings, and what its operator feed collected (the transcript, the meeting's id
// and languages, the log). Views read it through the application model and follow its change
// signals; only the supervisor (Engine, the client that core keeps to itself) changes it. Each
// assignment emits its change signal, also when the value is unchanged.
class PublishedEngine : public QObject {
    Q_OBJECT

public:
    // The supervisor's state. Two states are equal when they are the same case
    // and, for failed, carry the same text.
    class State {
    public:
        enum Kind { Stopped, Starting, Running, Failed };

        static State stopped() { return State(Stopped, {}); }
        static State starting() { return State(Starting, {}); }
        static State running() { return State(Running, {}); }
        static State failed(const QString &message) { return State(Failed, message); }

        Kind kind() const { return m_kind; }
        // The text to show; empty unless failed.
        const QString &message() const { return m_message; }

        bool operator==(const State &) const = default;

    private:
        State(Kind kind, const QString &message)
            : m_kind(kind)
            , m_message(message)
        {
        }
        Kind m_kind;
        QString m_message;
    };

    const State &state() const { return m_state; }
    // The last readable status. It is kept while a running engine does not answer (a meeting it
    // reported goes on as far as anyone can tell) and cleared when the process exits.
    const std::optional<EngineStatus> &status() const { return m_status; }
    // The engine is running, yet no readable status has come for a few seconds (it hangs, or sends
    // what cannot be read). The next readable status ends it at once. Its signal fires only when it changes.
    bool notAnswering() const { return m_notAnswering; }
    const QList<PackageStatus> &packages() const { return m_packages; }
    const std::optional<EngineSettings> &settings() const { return m_settings; }
    const QList<Chunk> &chunks() const { return m_transcript.chunks(); } // newest first, bounded (Transcript)
    const std::optional<QString> &meetingID() const { return m_transcript.meetingID(); }
    const QStringList &meetingTargets() const { return m_transcript.meetingTargets(); }
    const QList<LogLine> &log() const { return m_transcript.log(); } // newest first, bounded (Transcript)

    // What the console says of an engine that does not answer, wherever it shows that.
    static const QString notAnsweringText;

Q_SIGNALS:
    void stateChanged();
    void statusChanged();
    void notAnsweringChanged();
    void packagesChanged();
    void settingsChanged();
    void chunksChanged();
    void meetingIDChanged();
    void meetingTargetsChanged();
    void logChanged();

protected:
    using QObject::QObject;

    State m_state = State::stopped();
    std::optional<EngineStatus> m_status;
    bool m_notAnswering = false;
    QList<PackageStatus> m_packages;
    std::optional<EngineSettings> m_settings;
    Transcript m_transcript;
};
