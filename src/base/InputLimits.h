#pragma once

#include <QString>
#include <QtGlobal>

// How much the console takes in from the engine at once. The real engine stays far below every
// limit; an engine that goes past one is broken, and the console refuses or cuts what it sent
// rather than freezing or growing without bound.
namespace InputLimits {
// An HTTP answer of the engine. A larger one is unreadable and is refused before it is read whole.
inline constexpr qint64 engineAnswerBytes = 4 * 1024 * 1024;
// The entries of one list or map in an engine record. A record with more is unreadable.
inline constexpr qsizetype recordEntries = 4096;
// One message of the operator feed. A larger one ends the connection, which then opens again.
inline constexpr qint64 feedMessageBytes = 1024 * 1024;
// A text from the engine shown in a window, in characters; longer ones are cut before layout.
inline constexpr qsizetype shownTextChars = 4000;
// The most input channels a device is taken to have.
inline constexpr qint64 inputChannels = 128;
// What the transcript and the engine's log lines may hold, counted as the memory of their texts.
inline constexpr qsizetype transcriptBytes = 8 * 1024 * 1024;
inline constexpr qsizetype logBytes = 1024 * 1024;

// The text as it is when it is at most shownTextChars long, else its beginning and "…".
QString readable(const QString &text);
}
