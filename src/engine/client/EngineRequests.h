#pragma once

#ifndef VORLUNE_ENGINE_CLIENT
#error "The engine's client belongs to core: views read PublishedEngine and start engine work through core."
#endif

#include "engine/EngineSettings.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The JSON bodies the console posts to the engine. Settings bodies are partial:
// they hold only the keys being changed, and the engine merges them into its
// settings. French ("fr") keeps its voice and speed under "tts", every other
// language under "voices" by its code.
namespace EngineRequests {
// api/settings
QJsonObject claudeModel(const QString &model);
QJsonObject sharing(bool local);
QJsonObject shareLogs(bool share);
QJsonObject meeting(const QStringList &speakers, const QStringList &targets);
// None for an empty name: the engine keeps the name it has.
std::optional<QJsonObject> church(const QString &name);
// Choosing an input also goes back to mixing all of its channels.
QJsonObject inputDevice(const QString &name);
QJsonObject inputChannel(qint64 channel);
QJsonObject inputGain(double gain);
QJsonObject voice(const QString &code, const QString &engine, const QString &voice);
QJsonObject speed(const QString &code, double speed);
QJsonObject volume(double volume);

// api/start: the microphone, and the chosen input when the settings name one.
QJsonObject start(const std::optional<EngineSettings> &settings);
// api/packages/remove
QJsonObject remove(const QString &code);
// api/packages/download
QJsonObject download(const QStringList &codes);
}
