#pragma once

#include <QString>

#include <optional>

// The recorded samples of the engine's voices: "sample-<code>-<voice>.m4a" in a folder.
namespace SampleFile {
// The sample file of a voice, or none when there is no such file. The voice name comes from the
// engine and becomes part of a file name, so only a catalogue language code and a plain name
// (letters, digits, '.', '_' and '-', starting with a letter or digit, without "..") are looked
// up, and only inside the folder.
std::optional<QString> path(const QString &folder, const QString &code, const QString &voice);
// Whether the name can be part of a sample's file name.
bool plainName(const QString &voice);
}
