#pragma once

#include "ui/kit/ColorRole.h"

#include <QList>
#include <QString>

#include <optional>

// One piece of a transcript cell drawn as a unit, in its colour, with its own tooltip (plain text).
struct CellPart {
    QString text;
    ColorRole role = ColorRole::Secondary;
    QString toolTip;
    bool bold = false;

    bool operator==(const CellPart &) const = default;
};

// What one cell of the transcript shows, top to bottom: a row of small marks (the language heard
// and the time, or the "Original" badge and the delay), the text, and a note.
struct TranscriptCell {
    QList<CellPart> marks;
    // The tooltip of the whole row of marks; a mark's own tooltip wins over it.
    QString marksToolTip;
    // The text the operator reads, selects and copies.
    CellPart body;
    std::optional<CellPart> note;

    bool operator==(const TranscriptCell &) const = default;
};
