/*
 * Builds each request body as a nested QJsonObject literal and keeps no state, so a result depends
 * only on the arguments. The settings functions wrap a value in the object of its section, and
 * voice and speed pass through languageVoice, which picks the section from the language code.
 * church may return no body at all, so its caller has to test the result before posting it.
 */
#include "engine/client/EngineRequests.h"

#include <QJsonArray>

namespace {

const QString french = QStringLiteral("fr");

// {"tts": fields} for French, {"voices": {code: fields}} for every other language.
QJsonObject languageVoice(const QString &code, const QJsonObject &fields)
{
    // The comparison is exact, so "FR" or "fr-CA" would go under "voices". With speed 1.2, "de"
    // gives {"voices": {"de": {"speed": 1.2}}} and "fr" gives {"tts": {"speed": 1.2}}.
    if (code == french)
        return {{QStringLiteral("tts"), fields}};
    return {{QStringLiteral("voices"), QJsonObject{{code, fields}}}};
}

} // namespace

QJsonObject EngineRequests::claudeModel(const QString &model)
{
    return {{QStringLiteral("translate"), QJsonObject{{QStringLiteral("claude_model"), model}}}};
}

QJsonObject EngineRequests::sharing(bool local)
{
    return {{QStringLiteral("server"),
             QJsonObject{{QStringLiteral("sharing"), local ? QStringLiteral("local") : QStringLiteral("cloud")}}}};
}

QJsonObject EngineRequests::shareLogs(bool share)
{
    return {{QStringLiteral("support"), QJsonObject{{QStringLiteral("share_logs"), share}}}};
}

QJsonObject EngineRequests::meeting(const QStringList &speakers, const QStringList &targets)
{
    return {{QStringLiteral("meeting"),
             QJsonObject{{QStringLiteral("speakers"), QJsonArray::fromStringList(speakers)},
                         {QStringLiteral("targets"), QJsonArray::fromStringList(targets)}}}};
}

std::optional<QJsonObject> EngineRequests::church(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("church"), name}};
}

QJsonObject EngineRequests::inputDevice(const QString &name)
{
    // Both keys travel in one body, so a channel picked on the previous device is not carried over
    // to the new one.
    return {
        {QStringLiteral("audio"), QJsonObject{{QStringLiteral("input_device"), name}, {QStringLiteral("input_channel"), 0}}}};
}

QJsonObject EngineRequests::inputChannel(qint64 channel)
{
    return {{QStringLiteral("audio"), QJsonObject{{QStringLiteral("input_channel"), channel}}}};
}

QJsonObject EngineRequests::inputGain(double gain)
{
    return {{QStringLiteral("audio"), QJsonObject{{QStringLiteral("input_gain"), gain}}}};
}

QJsonObject EngineRequests::voice(const QString &code, const QString &engine, const QString &voice)
{
    return languageVoice(code, {{QStringLiteral("engine"), engine}, {QStringLiteral("voice"), voice}});
}

QJsonObject EngineRequests::speed(const QString &code, double speed)
{
    return languageVoice(code, {{QStringLiteral("speed"), speed}});
}

QJsonObject EngineRequests::volume(double volume)
{
    // Takes no language code: the volume sits directly under "tts", beside French's voice and
    // speed.
    return {{QStringLiteral("tts"), QJsonObject{{QStringLiteral("volume"), volume}}}};
}

QJsonObject EngineRequests::start(const std::optional<EngineSettings> &settings)
{
    // "device" is added only for a non-empty name; without settings the body is just {"source":
    // "mic"}.
    QJsonObject body{{QStringLiteral("source"), QStringLiteral("mic")}};
    if (settings && !settings->settings.audio.input_device.isEmpty())
        body.insert(QStringLiteral("device"), settings->settings.audio.input_device);
    return body;
}

QJsonObject EngineRequests::remove(const QString &code)
{
    return {{QStringLiteral("language"), code}};
}

QJsonObject EngineRequests::download(const QStringList &codes)
{
    return {{QStringLiteral("languages"), QJsonArray::fromStringList(codes)}};
}
