/*
 * Turns one chunk into the cells of a transcript row, as plain data with text, colours and
 * tooltips and without any drawing. cells() puts heardCell() first and adds an outputCell() per
 * target; those two call the smaller functions for delay, tooltip and note. No function here keeps
 * state between calls.
 */
#include "ui/main/transcript/ChunkRow.h"

#include "base/Format.h"
#include "core/OutputLanguage.h"
#include "ui/main/transcript/DelayColor.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
const QString joiner = QStringLiteral(" · ");

// Cuts the fraction instead of rounding: 349.9 becomes "349 ms". Adding 0.0 turns a negative zero
// into a plain one, so -0.4 does not come out as "-0 ms".
QString milliseconds(double value)
{
    return Format::fixed(std::trunc(value) + 0.0, 0) + QStringLiteral(" ms");
}

// Each word's first letter upper-cased and the rest lower-cased; words are split by white space.
QString capitalized(const QString &text)
{
    QString result = text;
    // Only white space starts a new word, so "two-part NAME" becomes "Two-part Name".
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return result;
}

// A failed or skipped line without a note of its own is told by the status's word.
QString statusWord(LineStatus status)
{
    return status == LineStatus::Failed ? QStringLiteral("failed") : QStringLiteral("skipped");
}

QString timeOfDay(double secondsSince1970)
{
    // The fraction of a second survives as milliseconds (12.3456 s gives 12346 ms); the time shown
    // is the local one.
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(secondsSince1970 * 1000)));
    return QLocale::system().toString(instant.time(), QLocale::ShortFormat);
}
}

// A missing value adds no part, nor does a recognition time of 0; with nothing known the result is
// an empty string.
QString ChunkRow::heardDetail(const Chunk &chunk)
{
    QStringList parts;
    if (chunk.audio_dur_s)
        parts << Format::fixed(*chunk.audio_dur_s, 1) + QStringLiteral(" s of speech");
    if (chunk.stt_ms && *chunk.stt_ms > 0)
        parts << QStringLiteral("recognised in ") + milliseconds(*chunk.stt_ms);
    if (chunk.cut_reason && !chunk.cut_reason->isEmpty())
        parts << QStringLiteral("cut: ") + *chunk.cut_reason;
    return parts.join(joiner);
}

std::optional<ChunkRow::Delay> ChunkRow::delay(const Chunk::Out &out)
{
    if (!out.caption_lag)
        return std::nullopt;
    QString text = Format::fixed(*out.caption_lag, 1) + QStringLiteral(" s behind");
    double judged = *out.caption_lag;
    // The voice's delay counts only once the line is aired. Caption 9.0 and voice 16.2 are then
    // judged by 16.2, which is red; with another status the same line is judged by 9.0, which is
    // orange.
    if (out.status == LineStatus::Aired && out.air_lag) {
        text += QStringLiteral(" · voice ") + Format::fixed(*out.air_lag, 1) + QStringLiteral(" s");
        judged = std::max(judged, *out.air_lag);
    } else if (out.status == LineStatus::Dropped) {
        text += QStringLiteral(" · no voice");
    }
    return Delay{text, DelayColor::role(judged)};
}

QString ChunkRow::detail(const Chunk::Out &out)
{
    QStringList parts{QStringLiteral("Caption: after the speaker finished the sentence")};
    // Without an engine nothing is said about how the text was made; an empty engine name adds
    // nothing either, unless the output is the original.
    if (out.engine) {
        if (out.original()) {
            parts << QStringLiteral("passed through as spoken");
        } else if (!out.engine->isEmpty()) {
            QString made = QStringLiteral("translated by ")
                + (out.byTranslator() ? QStringLiteral("the translator") : capitalized(*out.engine));
            if (out.mt_ms)
                made += QStringLiteral(" in ") + milliseconds(*out.mt_ms);
            parts << made;
        }
    }
    if (out.tts_ms && *out.tts_ms > 0)
        parts << QStringLiteral("voice made in ") + milliseconds(*out.tts_ms);
    // The margin above 1 keeps a practically normal speed out of the tooltip: 1.0005 adds nothing,
    // 1.25 is told.
    if (out.speed && *out.speed > 1.001)
        parts << QStringLiteral("voice sped up ") + Format::fixed(*out.speed, 2) + QStringLiteral("×");
    if (out.condensed.value_or(false))
        parts << QStringLiteral("shortened to catch up");
    return parts.join(joiner);
}

// Failed and skipped lines get a text in any case, by falling back to the status's word; a merged
// line passes on its note as it is, which may be none.
std::optional<QString> ChunkRow::note(const Chunk::Out &out)
{
    switch (out.status) {
    case LineStatus::Dropped:
        return QStringLiteral("Caption shown; audio skipped to catch up");
    case LineStatus::Failed:
    case LineStatus::Skipped:
        return out.note && !out.note->isEmpty() ? *out.note : statusWord(out.status);
    case LineStatus::Merged:
        return out.note;
    default:
        break;
    }
    return std::nullopt;
}

TranscriptCell ChunkRow::heardCell(const Chunk &chunk)
{
    TranscriptCell cell;
    if (chunk.src && !chunk.src->isEmpty())
        cell.marks << CellPart{chunk.src->toUpper(), ColorRole::Secondary,
                               QStringLiteral("Spoken in ") + OutputLanguage::name(*chunk.src), true};
    if (chunk.wall_time)
        cell.marks << CellPart{timeOfDay(*chunk.wall_time), ColorRole::Tertiary, QString(), false};
    cell.marksToolTip = heardDetail(chunk);
    cell.body = CellPart{chunk.en.isEmpty() ? QStringLiteral("…") : chunk.en, ColorRole::Primary, QString(), false};
    if (chunk.status == LineStatus::Skipped || chunk.status == LineStatus::Failed)
        cell.note = CellPart{chunk.note ? *chunk.note : statusWord(chunk.status), ColorRole::Secondary, QString(), false};
    return cell;
}

TranscriptCell ChunkRow::outputCell(const Chunk &chunk, const QString &code)
{
    TranscriptCell cell;
    const auto found = chunk.langs.constFind(code);
    // No entry means no output in this language: the cell is a lone dash without marks or note. A
    // pending output has an entry, and its empty text shows as "…" instead.
    if (found == chunk.langs.constEnd()) {
        cell.body = CellPart{QStringLiteral("—"), ColorRole::Tertiary, QString(), false};
        return cell;
    }
    const Chunk::Out &out = *found;
    if (out.original())
        cell.marks << CellPart{QStringLiteral("Original"), ColorRole::Secondary,
                               QStringLiteral("The speaker spoke ") + OutputLanguage::name(code)
                                   + QStringLiteral(": it goes out as spoken, not translated"),
                               true};
    // detail() is shown only as this mark's tooltip, so an output without a caption delay shows
    // neither.
    if (const std::optional<Delay> shown = delay(out))
        cell.marks << CellPart{shown->text, shown->role, detail(out), false};

    QString text = out.text;
    if (text.isEmpty())
        text = out.status == LineStatus::Pending ? QStringLiteral("…") : QStringLiteral("—");
    // Full colour is for aired and captioned lines alone; a dropped line is dimmed too, and its
    // note explains the missing voice.
    const bool delivered = out.status == LineStatus::Aired || out.status == LineStatus::Captioned;
    cell.body = CellPart{text, delivered ? ColorRole::Primary : ColorRole::Secondary, QString(), false};
    if (const std::optional<QString> under = note(out))
        cell.note = CellPart{*under, ColorRole::Orange, QString(), false};
    return cell;
}

QList<TranscriptCell> ChunkRow::cells(const Chunk &chunk, const QStringList &targets)
{
    QList<TranscriptCell> row;
    // Column 0 is the heard text and target i sits at column i + 1. outputCell() yields a cell
    // even without an output, so the columns stay aligned.
    row.reserve(targets.size() + 1);
    row << heardCell(chunk);
    for (const QString &code : targets)
        row << outputCell(chunk, code);
    return row;
}
