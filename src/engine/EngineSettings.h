#pragma once

#include "engine/EngineStatus.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class JsonReader;

// The engine's settings snapshot, the answer to GET api/state.
// Field names are the engine's JSON keys. French ("fr") keeps its voice and
// speed in settings.tts, every other language in settings.voices.
struct EngineSettings {
    struct Settings {
        struct Audio {
            QString input_device; // empty: the system's default input
            qint64 input_channel = 0; // 0 mixes all channels, n >= 1 takes channel n
            double input_gain = 1.0;

            void read(JsonReader &r);
            bool operator==(const Audio &) const = default;
        };

        struct Tts {
            QString engine;
            QString voice;
            qint64 rate = 0;
            double volume = 1.0;
            std::optional<double> speed;

            void read(JsonReader &r);
            bool operator==(const Tts &) const = default;
        };

        struct Translate {
            QString claude_model;

            void read(JsonReader &r);
            bool operator==(const Translate &) const = default;
        };

        struct Voice {
            QString engine;
            QString voice;
            std::optional<double> speed;

            void read(JsonReader &r);
            bool operator==(const Voice &) const = default;
        };

        struct Server {
            std::optional<QString> sharing; // when present, decides over EngineStatus::sharing

            void read(JsonReader &r);
            bool operator==(const Server &) const = default;
        };

        struct Stt {
            QString language;

            void read(JsonReader &r);
            bool operator==(const Stt &) const = default;
        };

        QStringList languages;
        Audio audio;
        Tts tts;
        Translate translate;
        QMap<QString, Voice> voices;
        Server server;
        std::optional<Stt> stt;
        std::optional<EngineStatus::Meeting> meeting;

        // A language's voice and reading speed: French's in tts, every other language's in its
        // entry of voices; none for a language without one.
        std::optional<Voice> voiceOf(const QString &code) const;

        void read(JsonReader &r);
        bool operator==(const Settings &) const = default;
    };

    // An audio input device the engine can capture from.
    struct Device {
        QString name;
        qint64 channels = 0;
        std::optional<bool> is_default; // JSON key "default"

        void read(JsonReader &r);
        bool operator==(const Device &) const = default;
        friend size_t qHash(const Device &d, size_t seed = 0)
        {
            return qHashMulti(seed, d.name, d.channels, d.is_default.has_value(), d.is_default.value_or(false));
        }
    };

    struct VoiceOption {
        QString id;
        QString engine;
        QString voice;
        QString label;

        void read(JsonReader &r);
        bool operator==(const VoiceOption &) const = default;
        friend size_t qHash(const VoiceOption &v, size_t seed = 0)
        {
            return qHashMulti(seed, v.id, v.engine, v.voice, v.label);
        }
    };

    struct Language {
        QString code;
        QString name;

        void read(JsonReader &r);
        bool operator==(const Language &) const = default;
        friend size_t qHash(const Language &l, size_t seed = 0) { return qHashMulti(seed, l.code, l.name); }
    };

    Settings settings;
    QList<Device> devices;
    QMap<QString, QList<VoiceOption>> voices; // installed and ready to choose, per language code
    QMap<QString, QList<VoiceOption>> voice_catalog; // every voice offered, per language code
    QList<Language> all_languages;

    // The snapshot in one JSON document, or none when the document is not readable.
    static std::optional<EngineSettings> decode(const QByteArray &json);

    void read(JsonReader &r);
    bool operator==(const EngineSettings &) const = default;
};
