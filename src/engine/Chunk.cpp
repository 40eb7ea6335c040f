/*
 * Says which JSON key fills which field of a transcript line and of its output per language, and
 * maps the status words to LineStatus. decode goes through JsonReader, and the read methods tell
 * that reader which keys are required and which are optional.
 */
#include "engine/Chunk.h"

#include "engine/JsonReader.h"

void readWire(const QString &text, LineStatus &status)
{
    static const QList<std::pair<QLatin1String, LineStatus>> words{
        {QLatin1String("pending"), LineStatus::Pending}, {QLatin1String("captioned"), LineStatus::Captioned},
        {QLatin1String("aired"), LineStatus::Aired},     {QLatin1String("dropped"), LineStatus::Dropped},
        {QLatin1String("failed"), LineStatus::Failed},   {QLatin1String("skipped"), LineStatus::Skipped},
        {QLatin1String("merged"), LineStatus::Merged}};
    // Set first, so a word missing from the table ends as Other whatever status held before. The
    // comparison is case-sensitive.
    status = LineStatus::Other;
    for (const auto &[word, meaning] : words) {
        if (text == word)
            status = meaning;
    }
}

std::optional<Chunk> Chunk::decode(const QByteArray &json)
{
    return JsonReader::decode<Chunk>(json);
}

void Chunk::read(JsonReader &r)
{
    r.required("seq", seq);
    r.optional("meeting", meeting);
    r.optional("audio_dur_s", audio_dur_s);
    r.optional("stt_ms", stt_ms);
    r.optional("cut_reason", cut_reason);
    r.required("en", en);
    r.optional("src", src);
    r.required("status", status);
    r.optional("note", note);
    r.optional("wall_time", wall_time);
    r.required("langs", langs);
}

void Chunk::Out::read(JsonReader &r)
{
    // Only the text and its status are required; the timings, the engine and the note may be
    // missing.
    r.required("text", text);
    r.required("status", status);
    r.optional("note", note);
    r.optional("caption_lag", caption_lag);
    r.optional("engine", engine);
    r.optional("air_lag", air_lag);
    r.optional("mt_ms", mt_ms);
    r.optional("tts_ms", tts_ms);
    r.optional("speed", speed);
    r.optional("condensed", condensed);
}
