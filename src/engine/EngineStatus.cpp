/*
 * Turns the engine's status JSON into an EngineStatus. decode hands the text to JsonReader, and
 * each nested type's read method names the keys of its own object, so the nesting of the types
 * mirrors that of the document. Words with a fixed meaning become enums through the readWire
 * overloads. Moving a key between required and optional also means changing its field between a
 * plain type and std::optional.
 */
#include "engine/EngineStatus.h"

#include "engine/JsonReader.h"

// Engine::runPoll treats an empty result as no answer: it does not mark the engine running, and
// during a start the 90 s limit goes on counting.
std::optional<EngineStatus> EngineStatus::decode(const QByteArray &json)
{
    return JsonReader::decode<EngineStatus>(json);
}

void EngineStatus::read(JsonReader &r)
{
    r.required("pipeline", pipeline);
    r.required("translate", translate);
    r.required("engine", engine);
    r.required("listeners", listeners);
    r.optional("listener_url", listener_url);
    r.optional("language_switches", language_switches);
    r.optional("sharing", sharing);
    r.optional("claude_access", claude_access);
    r.optional("speaker", speaker);
    r.optional("meeting", meeting);
    r.optional("source", source);
    r.optional("auto_speakers", auto_speakers);
    r.optional("mic_warning", mic_warning);
    r.optional("mic_name", mic_name);
}

void EngineStatus::Pipeline::read(JsonReader &r)
{
    // The one key a pipeline must carry, and the one meetingRunning relies on; the others may be
    // missing.
    r.required("running", running);
    r.optional("capturing", capturing);
    r.optional("source", source);
    r.optional("level_db", level_db);
    r.optional("stt_ready", stt_ready);
    r.optional("started_at", started_at);
    r.optional("backlog_s", backlog_s);
    r.optional("behind_s", behind_s);
    r.optional("last_error", last_error);
    r.optional("meeting_id", meeting_id);
    r.optional("stt_engine", stt_engine);
    r.optional("stt_model", stt_model);
    r.optional("stt_rtf", stt_rtf);
    r.optional("stt_skipped", stt_skipped);
    r.optional("stt_stepped_down", stt_stepped_down);
    r.optional("queues", queues);
    r.optional("channels", channels);
    r.optional("meeting_stats", meeting_stats);
}

// Nothing is required of a channel. A field without a value means the engine did not report it,
// which differs from a reported 0.
void EngineStatus::Channel::read(JsonReader &r)
{
    r.optional("backlog_s", backlog_s);
    r.optional("speed", speed);
    r.optional("condense", condense);
    r.optional("queues", queues);
    r.optional("tts", tts);
    r.optional("listeners", listeners);
    r.optional("underruns", underruns);
}

void EngineStatus::Channel::Tts::read(JsonReader &r)
{
    r.optional("engine", engine);
    r.optional("voice", voice);
    r.optional("error", error);
}

// Pipeline may lack these totals altogether, but once sent they need lines, skipped, failed,
// speech_s and langs.
void EngineStatus::MeetingStats::read(JsonReader &r)
{
    r.required("lines", lines);
    r.required("skipped", skipped);
    r.required("failed", failed);
    r.required("speech_s", speech_s);
    r.optional("stt_ms_p50", stt_ms_p50);
    r.optional("in_progress", in_progress);
    r.optional("usage", usage);
    r.required("langs", langs);
}

void EngineStatus::MeetingStats::Lang::read(JsonReader &r)
{
    r.required("lines", lines);
    r.required("captioned", captioned);
    r.required("aired", aired);
    r.required("dropped", dropped);
    r.required("skipped", skipped);
    r.required("failed", failed);
    // From here on a count or timing may be missing, unlike the six counts above, so readers must
    // check for a value before using it.
    r.optional("merged", merged);
    r.optional("sped_up", sped_up);
    r.optional("condensed", condensed);
    r.optional("engines", engines);
    r.optional("caption_p50", caption_p50);
    r.optional("caption_p95", caption_p95);
    r.optional("audio_p50", audio_p50);
    r.optional("audio_p95", audio_p95);
}

// Has no way to report failure: a word it does not know becomes Other. The match is exact, so
// "Credits" gives Other as well.
void readWire(const QString &text, ClaudeAccess &access)
{
    access = text == QLatin1String("credits") ? ClaudeAccess::Credits : ClaudeAccess::Other;
}

// As with ClaudeAccess, a new word from the engine lands in Other and does not raise an error
// here.
void readWire(const QString &text, TranslatorState &state)
{
    if (text == QLatin1String("ready"))
        state = TranslatorState::Ready;
    else if (text == QLatin1String("busy"))
        state = TranslatorState::Busy;
    else if (text == QLatin1String("starting"))
        state = TranslatorState::Starting;
    else
        state = TranslatorState::Other;
}

void EngineStatus::Translate::read(JsonReader &r)
{
    // Each language's entry needs its claude object, and that object needs a state; model and
    // busy_for may be missing.
    r.required("claude", claude);
    r.optional("last_error", last_error);
    r.optional("counts", counts);
}

void EngineStatus::Translate::Claude::read(JsonReader &r)
{
    r.required("state", state);
    r.optional("model", model);
    r.optional("busy_for", busy_for);
}

void EngineStatus::EngineInfo::read(JsonReader &r)
{
    // The engine object itself is required in the status, so a missing link shows as client
    // without a value.
    r.optional("client", client);
}

void EngineStatus::Link::read(JsonReader &r)
{
    r.optional("connected", connected);
    r.optional("live", live);
    r.optional("error", error);
    r.optional("notice", notice);
    r.optional("listeners", listeners);
    r.optional("listeners_by_lang", listeners_by_lang);
}

// Serves the status's own totals, the hub link, its per-language map and each channel, so a change
// of keys here affects all four.
void EngineStatus::Listeners::read(JsonReader &r)
{
    r.required("stream", stream);
    r.required("captions", captions);
}

void EngineStatus::Switch::read(JsonReader &r)
{
    r.required("code", code);
    r.required("name", name);
    r.required("on", on);
}

// EngineSettings reads its stored meeting through this method too, so both documents must use the
// same two keys.
void EngineStatus::Meeting::read(JsonReader &r)
{
    r.required("speakers", speakers);
    r.required("targets", targets);
}
