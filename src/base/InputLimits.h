#pragma once

#include <QString>
#include <QtGlobal>

// How much the console takes in from the engine and the hub at once. The real engine and hub stay
// far below every limit; one that goes past a limit is broken (or hostile), and the console refuses
// or cuts what it sent rather than freezing or growing without bound.
namespace InputLimits {
// An HTTP answer of the engine. A larger one is unreadable and is refused before it is read whole.
inline constexpr qint64 engineAnswerBytes = 4 * 1024 * 1024;
// The entries of one list or map in an engine record. A record with more is unreadable.
inline constexpr qsizetype recordEntries = 4096;
// One message of the operator feed. A larger one ends the connection, which then opens again.
inline constexpr qint64 feedMessageBytes = 1024 * 1024;
// An HTTP answer of the hub (or of the AI vendor's key check). A larger one is refused before it is
// read whole, as unreadable.
inline constexpr qint64 hubAnswerBytes = 1024 * 1024;
// The entries of any one list in a hub answer (bundles, e-mail addresses, computers, meetings,
// payments, a meeting's languages). An answer with a longer list is unreadable, except that the
// history's meetings and payments are cut to this many. The panes draw
// one row per entry when their tab opens: at this many the window stays responsive.
inline constexpr qsizetype hubListEntries = 100;
// The largest amount of dollars, hours or minutes a hub answer may state, either way from zero. A
// larger figure, like one that is not finite, means nothing and is taken as absent.
inline constexpr double hubFigure = 1e9;
// The longest lifetime, in seconds, a sign-in or pairing code from the hub may have either way from
// zero; a longer one means nothing and is taken as absent.
inline constexpr double codeLifetimeSeconds = 24 * 60 * 60;
// A text from the engine or the hub shown in a window, in characters; longer ones are cut before layout.
inline constexpr qsizetype shownTextChars = 4000;
// The most input channels a device is taken to have.
inline constexpr qint64 inputChannels = 128;
// What the transcript and the engine's log lines may hold, counted as the memory of their texts.
inline constexpr qsizetype transcriptBytes = 8 * 1024 * 1024;
inline constexpr qsizetype logBytes = 1024 * 1024;

// An API key pasted by the operator, in characters: the vendor's keys are about a hundred long, and
// a longer paste is something else. A key field holds one character more, so that such a paste is
// refused whole rather than cut to a plausible key without a word (Qt's own cut is at 32,767).
inline constexpr qsizetype apiKeyChars = 1024;

// The text as it is when it is at most shownTextChars long, else its beginning and "…".
QString readable(const QString &text);
}
