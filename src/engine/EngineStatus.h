#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class JsonReader;

// How the translator is paid for: "credits", from the congregation's credit at the hub; any other
// word, otherwise (the congregation's own key).
enum class ClaudeAccess { Credits, Other };
void readWire(const QString &text, ClaudeAccess &access);

// A translator's state: "ready", "busy" or "starting"; any other word, not working (paused and
// retrying).
enum class TranslatorState { Ready, Busy, Starting, Other };
void readWire(const QString &text, TranslatorState &state);

// The engine's live status, the answer to GET api/status. A meeting is running
// exactly when a status is held and its pipeline.running is true.
// Field names are the engine's JSON keys.
struct EngineStatus {
    struct Listeners {
        qint64 stream = 0;
        qint64 captions = 0;

        void read(JsonReader &r);
        bool operator==(const Listeners &) const = default;
    };

    // A meeting's language codes; also the engine's stored meeting in EngineSettings.
    struct Meeting {
        QStringList speakers;
        QStringList targets;

        void read(JsonReader &r);
        bool operator==(const Meeting &) const = default;
    };

    // A language with an on/off state as the engine reports it.
    struct Switch {
        QString code;
        QString name;
        bool on = false;

        void read(JsonReader &r);
        bool operator==(const Switch &) const = default;
    };

    // The engine's connection to the hub.
    struct Link {
        std::optional<bool> connected;
        std::optional<bool> live;
        std::optional<QString> error;
        std::optional<QString> notice;
        std::optional<Listeners> listeners;
        std::optional<QMap<QString, Listeners>> listeners_by_lang;

        void read(JsonReader &r);
        bool operator==(const Link &) const = default;
    };

    struct EngineInfo {
        std::optional<Link> client; // none: the engine is not linked to the hub

        void read(JsonReader &r);
        bool operator==(const EngineInfo &) const = default;
    };

    // One target language's output.
    struct Channel {
        struct Tts {
            std::optional<QString> engine;
            std::optional<QString> voice;
            std::optional<QString> error;

            void read(JsonReader &r);
            bool operator==(const Tts &) const = default;
        };

        std::optional<double> backlog_s;
        std::optional<double> speed;
        std::optional<bool> condense;
        std::optional<QMap<QString, qint64>> queues; // "translate", "tts"
        std::optional<Tts> tts;
        std::optional<Listeners> listeners;
        std::optional<qint64> underruns;

        void read(JsonReader &r);
        bool operator==(const Channel &) const = default;
    };

    // Totals of the running meeting.
    struct MeetingStats {
        struct Lang {
            qint64 lines = 0;
            qint64 captioned = 0;
            qint64 aired = 0;
            qint64 dropped = 0;
            qint64 skipped = 0;
            qint64 failed = 0;
            std::optional<qint64> merged;
            std::optional<qint64> sped_up;
            std::optional<qint64> condensed;
            std::optional<QMap<QString, qint64>> engines;
            std::optional<double> caption_p50;
            std::optional<double> caption_p95;
            std::optional<double> audio_p50;
            std::optional<double> audio_p95;

            void read(JsonReader &r);
            bool operator==(const Lang &) const = default;
        };

        qint64 lines = 0;
        qint64 skipped = 0;
        qint64 failed = 0;
        double speech_s = 0;
        std::optional<double> stt_ms_p50;
        std::optional<qint64> in_progress;
        std::optional<QMap<QString, double>> usage;
        QMap<QString, Lang> langs;

        void read(JsonReader &r);
        bool operator==(const MeetingStats &) const = default;
    };

    // Capture, speech recognition and the meeting pipeline.
    struct Pipeline {
        bool running = false;
        std::optional<bool> capturing;
        std::optional<QString> source;
        std::optional<double> level_db;
        std::optional<bool> stt_ready;
        std::optional<double> started_at;
        std::optional<double> backlog_s;
        std::optional<QMap<QString, double>> behind_s;
        std::optional<QString> last_error;
        std::optional<QString> meeting_id;
        std::optional<QString> stt_engine;
        std::optional<QString> stt_model;
        std::optional<double> stt_rtf;
        std::optional<qint64> stt_skipped;
        std::optional<QString> stt_stepped_down;
        std::optional<QMap<QString, qint64>> queues;
        std::optional<QMap<QString, Channel>> channels;
        std::optional<MeetingStats> meeting_stats;

        void read(JsonReader &r);
        bool operator==(const Pipeline &) const = default;
    };

    // The translator's state for one target language.
    struct Translate {
        struct Claude {
            TranslatorState state = TranslatorState::Other;
            std::optional<QString> model;
            std::optional<double> busy_for;

            void read(JsonReader &r);
            bool operator==(const Claude &) const = default;
        };

        Claude claude;
        std::optional<QString> last_error;
        std::optional<QMap<QString, qint64>> counts;

        void read(JsonReader &r);
        bool operator==(const Translate &) const = default;
    };

    Pipeline pipeline;
    QMap<QString, Translate> translate;
    EngineInfo engine;
    Listeners listeners;
    std::optional<QString> listener_url;
    std::optional<QList<Switch>> language_switches;
    std::optional<QString> sharing; // "local", or through the hub
    std::optional<ClaudeAccess> claude_access;
    std::optional<QString> speaker;
    std::optional<Meeting> meeting;
    std::optional<QString> source;
    std::optional<QStringList> auto_speakers;
    std::optional<QString> mic_warning;
    std::optional<QString> mic_name;

    // The status in one JSON document, or none when the document is not a readable status.
    static std::optional<EngineStatus> decode(const QByteArray &json);
    // Whether a meeting is being translated: a status is held and its pipeline runs.
    static bool meetingRunning(const std::optional<EngineStatus> &status) { return status && status->pipeline.running; }

    void read(JsonReader &r);
    bool operator==(const EngineStatus &) const = default;
};
