#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

class JsonReader;

// One transcript line of the operator feed: the whole JSON object of a message
// of type "chunk". Identified by its seq.
struct Chunk {
    // One target language's output of the line.
    struct Out {
        QString text;
        QString status; // "pending", "captioned", "aired", "dropped", "failed", "skipped", "merged"
        std::optional<QString> note;
        std::optional<double> caption_lag;
        std::optional<QString> engine; // "original", "claude" or another engine's name
        std::optional<double> air_lag;
        std::optional<double> mt_ms;
        std::optional<double> tts_ms;
        std::optional<double> speed;
        std::optional<bool> condensed;

        void read(JsonReader &r);
        bool operator==(const Out &) const = default;
    };

    qint64 seq = 0;
    std::optional<QString> meeting;
    std::optional<double> audio_dur_s;
    std::optional<double> stt_ms;
    std::optional<QString> cut_reason;
    QString en; // the text as spoken, in the language src
    std::optional<QString> src;
    QString status; // "skipped" and "failed" show the note
    std::optional<QString> note;
    std::optional<double> wall_time;
    QMap<QString, Out> langs; // per target language code

    // The line in one feed message, or none when the message is not a readable line.
    static std::optional<Chunk> decode(const QByteArray &json);

    void read(JsonReader &r);
    bool operator==(const Chunk &) const = default;
};
