/*
 * Turns the engine's settings JSON into an EngineSettings. decode hands the text to JsonReader,
 * and the read methods bind keys to fields, one method per JSON object. Keys bound with required
 * fill plain fields and those bound with optional fill std::optional ones, so a missing value
 * stays distinct from a default.
 */
#include "engine/EngineSettings.h"

#include "engine/JsonReader.h"

std::optional<EngineSettings> EngineSettings::decode(const QByteArray &json)
{
    return JsonReader::decode<EngineSettings>(json);
}

void EngineSettings::read(JsonReader &r)
{
    r.required("settings", settings);
    r.required("devices", devices);
    r.required("voices", voices);
    r.required("voice_catalog", voice_catalog);
    r.required("all_languages", all_languages);
}

void EngineSettings::Settings::read(JsonReader &r)
{
    r.required("languages", languages);
    r.required("audio", audio);
    r.required("tts", tts);
    r.required("translate", translate);
    r.required("voices", voices);
    r.required("server", server);
    // Either object may be absent, but one that is sent has required keys of its own: language for
    // stt, speakers and targets for meeting.
    r.optional("stt", stt);
    r.optional("meeting", meeting);
}

void EngineSettings::Settings::Audio::read(JsonReader &r)
{
    r.required("input_device", input_device);
    r.required("input_channel", input_channel);
    r.required("input_gain", input_gain);
}

void EngineSettings::Settings::Tts::read(JsonReader &r)
{
    r.required("engine", engine);
    r.required("voice", voice);
    r.required("rate", rate);
    r.required("volume", volume);
    r.optional("speed", speed);
}

void EngineSettings::Settings::Translate::read(JsonReader &r)
{
    r.required("claude_model", claude_model);
}

void EngineSettings::Settings::Voice::read(JsonReader &r)
{
    r.required("engine", engine);
    r.required("voice", voice);
    r.optional("speed", speed);
}

void EngineSettings::Settings::Server::read(JsonReader &r)
{
    r.optional("sharing", sharing);
}

void EngineSettings::Settings::Stt::read(JsonReader &r)
{
    r.required("language", language);
}

void EngineSettings::Device::read(JsonReader &r)
{
    r.required("name", name);
    r.required("channels", channels);
    // "default" is a C++ keyword, so the field cannot share its key's name.
    r.optional("default", is_default);
}

void EngineSettings::VoiceOption::read(JsonReader &r)
{
    r.required("id", id);
    r.required("engine", engine);
    r.required("voice", voice);
    r.required("label", label);
}

void EngineSettings::Language::read(JsonReader &r)
{
    r.required("code", code);
    r.required("name", name);
}

// French is answered from tts before voices is consulted, so an "fr" entry there has no effect on
// the result. Codes are compared whole: "fr-CA" is looked up in voices.
std::optional<EngineSettings::Settings::Voice> EngineSettings::Settings::voiceOf(const QString &code) const
{
    // The values follow the order of Voice's members; engine and voice are both strings, so
    // swapping them would still compile.
    if (code == QLatin1String("fr"))
        return Voice{tts.engine, tts.voice, tts.speed};
    const auto entry = voices.constFind(code);
    if (entry == voices.constEnd())
        return std::nullopt;
    return *entry;
}
