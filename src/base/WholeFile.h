#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes a file whole or not at all: the bytes go to a temporary file beside it, which takes the
// file's place only once every byte is on the disk. On any failure (a full disk, a folder that
// refuses writes) the file keeps what it held before, or stays missing.
namespace WholeFile {
// Creates the file's folder with its parents when needed. Nothing on success; otherwise what went
// wrong in the system's words (e.g. "No space left on device").
std::optional<QString> write(const QString &path, const QByteArray &bytes);
}
