// The engine's settings that the panes and cards change, the test sentence and the printed sign.
#include "core/AppModel.h"

#include "engine/client/Engine.h"
#include "engine/client/EngineRequests.h"

// Turns each changed setting into a request that Engine::set() sends, and passes the engine's
// outcome back to the caller as it is. The functions hand on the engine's task without awaiting
// it, so they keep no copy of a value and touch nothing of the model afterwards. The test sentence
// and the sign's address come from the engine's client instead.
QCoro::Task<Outcome<>> AppModel::setTranslationModel(QString model)
{
    return m_engine->set(EngineRequests::claudeModel(model));
}

QCoro::Task<Outcome<>> AppModel::setVoice(QString code, EngineSettings::VoiceOption voice)
{
    // The option is taken apart: the request names the language, the speech engine and the voice
    // together.
    return m_engine->set(EngineRequests::voice(code, voice.engine, voice.voice));
}

QCoro::Task<Outcome<>> AppModel::setSpeed(QString code, double speed)
{
    return m_engine->set(EngineRequests::speed(code, speed));
}

QCoro::Task<Outcome<>> AppModel::setVolume(double volume)
{
    return m_engine->set(EngineRequests::volume(volume));
}

QCoro::Task<Outcome<>> AppModel::setInputChannel(qint64 channel)
{
    return m_engine->set(EngineRequests::inputChannel(channel));
}

QCoro::Task<Outcome<>> AppModel::setInputGain(double gain)
{
    return m_engine->set(EngineRequests::inputGain(gain));
}

QCoro::Task<> AppModel::reloadEngineSettings()
{
    return m_engine->loadSettings();
}

QCoro::Task<Outcome<>> AppModel::playTestSentence()
{
    return m_engine->client().playTestSentence();
}

QUrl AppModel::signAddress() const
{
    return m_engine->client().signAddress();
}
