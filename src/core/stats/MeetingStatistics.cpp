/*
 * Turns the engine's status into the short texts of the statistics block. meeting and language
 * pick out the parts of the status they need and hand them to the text functions below, with null
 * or an empty optional where the engine reported nothing. Those functions collect the pieces that
 * apply and leave out the rest, so the thresholds in them decide what the operator sees. Nothing
 * is kept between calls: each status gives its texts anew.
 */
#include "core/stats/MeetingStatistics.h"

#include "base/Format.h"
#include "core/TranslationQuality.h"

#include <QStringList>

#include <cmath>

namespace {
const QString joiner = QStringLiteral(" · ");

// Cuts the fraction off instead of rounding, so 1.9 gives 1. Adding 0.0 turns the negative zero
// that trunc makes of -0.4 into a plain zero, which keeps a minus sign out of the text.
QString whole(double value)
{
    return Format::fixed(std::trunc(value) + 0.0, 0);
}

// A delay that was not measured shows as a dash, so it cannot be taken for a delay of zero.
QString seconds(const std::optional<double> &value)
{
    return value ? Format::fixed(*value, 1) + QStringLiteral(" s") : QStringLiteral("–");
}

// The entry of a language in one of the status's tables, or null.
template <typename Value>
const Value *entry(const QMap<QString, Value> &table, const QString &code)
{
    // The pointer leads into the table itself, so it holds only as long as the status it came from
    // is alive and unchanged.
    const auto found = table.constFind(code);
    return found == table.constEnd() ? nullptr : &*found;
}
}

MeetingStatistics::Meeting MeetingStatistics::meeting(const std::optional<EngineStatus> &status)
{
    Meeting shown;
    const EngineStatus::Pipeline *pipeline = status ? &status->pipeline : nullptr;
    const EngineStatus::MeetingStats *totals = pipeline && pipeline->meeting_stats ? &*pipeline->meeting_stats : nullptr;

    if (totals)
        shown.heard = Line{QString::number(totals->lines) + QStringLiteral(" lines · ") + Format::minutes(totals->speech_s)
                               + QStringLiteral(" of speech"),
                           false, QString()};

    // A missing counter counts as none skipped.
    const qint64 behind = pipeline ? pipeline->stt_skipped.value_or(0) : 0;
    // Skipped noise alone does not warn; only speech skipped to catch up does.
    if (totals && (totals->skipped >= 1 || behind >= 1))
        shown.skipped = Line{skips(*totals, behind), behind > 0,
                             QStringLiteral("Stretches with no words (noise, music) are skipped. On a slow Mac, speech "
                                            "recognition also skips to the newest speech when it falls behind.")};

    const QString steppedDown = pipeline ? pipeline->stt_stepped_down.value_or(QString()) : QString();
    // This line is set even without a status. A step-down text does two jobs: its presence makes
    // the line warn, and it replaces the usual tooltip.
    shown.speechModel = Line{speechModel(pipeline), !steppedDown.isEmpty(),
                             steppedDown.isEmpty() ? QStringLiteral("The speech recognition model in use") : steppedDown};

    // The translate table is ordered by language code; its first entry names the model.
    const QString model = status && !status->translate.isEmpty()
        ? status->translate.constBegin()->claude.model.value_or(QString())
        : QString();
    if (!model.isEmpty()) {
        // Stands in when there are no totals; usage then returns an empty text and the model's
        // name is shown alone.
        const std::optional<QMap<QString, double>> noUsage;
        const bool credits = status->claude_access == ClaudeAccess::Credits;
        shown.translator = Line{TranslationQuality::name(model) + usage(totals ? totals->usage : noUsage, credits), false,
                                QString()};
    }
    return shown;
}

MeetingStatistics::Language MeetingStatistics::language(const std::optional<EngineStatus> &status, const QString &code)
{
    Language shown;
    if (!status)
        return shown;
    const EngineStatus::Pipeline &pipeline = status->pipeline;
    const EngineStatus::MeetingStats::Lang *lang = pipeline.meeting_stats ? entry(pipeline.meeting_stats->langs, code)
                                                                          : nullptr;
    const EngineStatus::Channel *channel = pipeline.channels ? entry(*pipeline.channels, code) : nullptr;
    std::optional<double> busyFor;
    const auto translator = status->translate.constFind(code);
    // busy_for is read only in the Busy state, so a value left there in another state is not shown
    // as a long translation.
    if (translator != status->translate.constEnd() && translator->claude.state == TranslatorState::Busy)
        busyFor = translator->claude.busy_for;

    // A missing table and a missing language both leave behind unset, while a reported zero is
    // kept as a value.
    if (const double *behind = pipeline.behind_s ? entry(*pipeline.behind_s, code) : nullptr)
        shown.behind = *behind;
    if (lang && lang->captioned >= 1)
        shown.delays = delays(*lang);
    shown.current = current(channel, busyFor);
    if (lang)
        shown.problems = problems(*lang);
    // The channel, its voice part and the error may each be missing, so each is tested before the
    // next is reached.
    const QString voiceError = channel && channel->tts && channel->tts->error ? *channel->tts->error : QString();
    if (!voiceError.isEmpty())
        shown.voiceError = QStringLiteral("Voice: ") + voiceError;
    return shown;
}

QString MeetingStatistics::skips(const EngineStatus::MeetingStats &stats, qint64 behind)
{
    QStringList parts;
    // The total includes what was skipped to catch up, so that is taken off first: 5 skipped with
    // behind at 2 gives "3 no words · 2 to catch up". If behind is as large as the total or
    // larger, this part is left out instead of showing zero or a negative number.
    if (stats.skipped - behind >= 1)
        parts << QString::number(stats.skipped - behind) + QStringLiteral(" no words");
    if (behind >= 1)
        parts << QString::number(behind) + QStringLiteral(" to catch up");
    if (stats.failed >= 1)
        parts << QString::number(stats.failed) + QStringLiteral(" failed");
    return parts.join(joiner);
}

QString MeetingStatistics::speechModel(const EngineStatus::Pipeline *pipeline)
{
    if (!pipeline)
        return QStringLiteral("Loading…");
    const QString model = pipeline->stt_model.value_or(QString());
    // The ready flag counts only while no model is named; a named model is shown whether or not it
    // is ready.
    if (model.isEmpty())
        return pipeline->stt_ready.value_or(false) ? QStringLiteral("Ready") : QStringLiteral("Loading…");
    QString text = model;
    // "whisper-medium" becomes "medium".
    text.remove(QStringLiteral("whisper-"));
    // The factor is shown for this one engine only, and a zero is left out.
    if (pipeline->stt_engine == QStringLiteral("faster-whisper") && pipeline->stt_rtf && *pipeline->stt_rtf > 0)
        text += joiner + Format::fixed(*pipeline->stt_rtf, 2) + QStringLiteral("×");
    if (!pipeline->stt_stepped_down.value_or(QString()).isEmpty())
        text += QStringLiteral(" (smaller)");
    return text;
}

QString MeetingStatistics::usage(const std::optional<QMap<QString, double>> &usage, bool credits)
{
    if (!usage || usage->value(QStringLiteral("turns"), 0) <= 0)
        return QString();
    // Reads through the optional, which the check above has shown to be filled; a missing key
    // counts as 0.
    const auto count = [&](const char *key) { return usage->value(QLatin1String(key), 0); };
    // The three input counts are added before dividing, then cut to whole thousands: 30000 + 15000
    // + 5900 is 50.9 thousand and reads "50k in". Output keeps one decimal, so 2440 reads "2.4k
    // out".
    QString text = joiner + whole(count("turns")) + QStringLiteral(" requests · ")
        + whole((count("input") + count("cache_read") + count("cache_write")) / 1000) + QStringLiteral("k in / ")
        + Format::fixed(count("output") / 1000, 1) + QStringLiteral("k out");
    if (!credits && usage->contains(QStringLiteral("cost_usd")) && count("cost_usd") > 0)
        text += QStringLiteral(" · $") + Format::fixed(count("cost_usd"), 2);
    return text;
}

QString MeetingStatistics::delays(const EngineStatus::MeetingStats::Lang &lang)
{
    QString text = QString::number(lang.captioned) + QStringLiteral(" lines · captions ") + seconds(lang.caption_p50)
        + QStringLiteral(" (95%: ") + seconds(lang.caption_p95) + QLatin1Char(')');
    // Aired lines are counted apart from captioned ones, so a language with captions only gets no
    // voice delays.
    if (lang.aired >= 1)
        text += QStringLiteral(" · voice ") + seconds(lang.audio_p50) + QStringLiteral(" (95%: ") + seconds(lang.audio_p95)
            + QLatin1Char(')');
    return text;
}

QString MeetingStatistics::current(const EngineStatus::Channel *channel, std::optional<double> busyFor)
{
    if (!channel)
        return QString();
    QStringList parts;
    // A backlog under 3 seconds is left out.
    if (channel->backlog_s && *channel->backlog_s >= 3)
        parts << Format::fixed(*channel->backlog_s, 0) + QStringLiteral(" s of voice waiting");
    // The small margin keeps a speed that differs from 1 only by rounding from showing.
    if (channel->speed && *channel->speed > 1.001)
        parts << QStringLiteral("voice ") + Format::fixed(*channel->speed, 2) + QStringLiteral("×");
    if (channel->condense.value_or(false))
        parts << QStringLiteral("shortening");
    // Both queues are added up: one line waiting in each gives "2 lines queued", while a single
    // waiting line is not mentioned.
    const qint64 queued = channel->queues
        ? channel->queues->value(QStringLiteral("translate"), 0) + channel->queues->value(QStringLiteral("tts"), 0)
        : 0;
    if (queued > 1)
        parts << QString::number(queued) + QStringLiteral(" lines queued");
    // Above 3 seconds, cut to whole ones: 3.5 reads "translating for 3 s".
    if (busyFor && *busyFor > 3)
        parts << QStringLiteral("translating for ") + Format::fixed(std::trunc(*busyFor) + 0.0, 0) + QStringLiteral(" s");
    return parts.join(joiner);
}

QString MeetingStatistics::problems(const EngineStatus::MeetingStats::Lang &lang)
{
    QStringList parts;
    if (lang.dropped > 0)
        parts << QString::number(lang.dropped) + QStringLiteral(" voice skipped to catch up");
    // Unlike dropped and failed, this counter and the next are optional, so they are tested for
    // presence before their value.
    if (lang.sped_up && *lang.sped_up > 0)
        parts << QString::number(*lang.sped_up) + QStringLiteral(" sped up");
    if (lang.condensed && *lang.condensed > 0)
        parts << QString::number(*lang.condensed) + QStringLiteral(" shortened");
    if (lang.failed > 0)
        parts << QString::number(lang.failed) + QStringLiteral(" failed");
    if (lang.engines) {
        // The map is ordered by engine name already.
        for (auto engine = lang.engines->constBegin(); engine != lang.engines->constEnd(); ++engine) {
            const QString &name = engine.key();
            // Lines made by the translator or passed through as spoken are no problem; what
            // remains was made by another engine or by none.
            if (name == QLatin1String("claude") || name == QLatin1String("original") || engine.value() <= 0)
                continue;
            const QString who = name == QLatin1String("none") ? QStringLiteral("nobody (untranslated)") : name;
            parts << QString::number(engine.value()) + QStringLiteral(" by ") + who;
        }
    }
    return parts.join(joiner);
}
