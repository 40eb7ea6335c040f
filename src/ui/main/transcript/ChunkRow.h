#pragma once

#include "engine/Chunk.h"
#include "ui/kit/ColorRole.h"
#include "ui/main/transcript/TranscriptCell.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one transcript line shows: the heard cell and one cell per target language.
namespace ChunkRow {
struct Delay {
    QString text;
    ColorRole role;

    bool operator==(const Delay &) const = default;
};

// The heard cell's tooltip: length of speech, recognition time and why the line was cut.
QString heardDetail(const Chunk &chunk);
// "9.0 s behind · voice 16.2 s", coloured by the longer delay; none without a caption delay.
std::optional<Delay> delay(const Chunk::Out &out);
// The delay's tooltip: what made the output, how long it took, and what was done to the voice.
QString detail(const Chunk::Out &out);
// The note under an output, by its status.
std::optional<QString> note(const Chunk::Out &out);

TranscriptCell heardCell(const Chunk &chunk);
// The cell of one target language; "—" when the line has no output for it.
TranscriptCell outputCell(const Chunk &chunk, const QString &code);
// The heard cell followed by one cell per target, in order.
QList<TranscriptCell> cells(const Chunk &chunk, const QStringList &targets);
}
