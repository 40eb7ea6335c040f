#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

class JsonReader;

// Where a line, or one language's output of it, stands: "pending", "captioned", "aired",
// "dropped", "failed", "skipped" or "merged" on the wire; any other word is other.
enum class LineStatus { Pending, Captioned, Aired, Dropped, Failed, Skipped, Merged, Other };
void readWire(const QString &text, LineStatus &status);

// One transcript line of the operator feed: the whole JSON object of a message
// of type "chunk". Identified by its seq.
struct Chunk {
    // One target language's output of the line.
    struct Out {
        QString text;
        LineStatus status = LineStatus::Other;
        std::optional<QString> note;
        std::optional<double> caption_lag;
        std::optional<QString> engine; // "original", "claude" or another engine's name
        std::optional<double> air_lag;
        std::optional<double> mt_ms;
        std::optional<double> tts_ms;
        std::optional<double> speed;
        std::optional<bool> condensed;

        // Passed through as spoken, not translated.
        bool original() const { return engine == QLatin1String("original"); }
        // Made by the translator, not by another engine.
        bool byTranslator() const { return engine == QLatin1String("claude"); }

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
    LineStatus status = LineStatus::Other; // skipped and failed show the note
    std::optional<QString> note;
    std::optional<double> wall_time;
    QMap<QString, Out> langs; // per target language code

    // The line in one feed message, or none when the message is not a readable line.
    static std::optional<Chunk> decode(const QByteArray &json);

    void read(JsonReader &r);
    bool operator==(const Chunk &) const = default;
};
