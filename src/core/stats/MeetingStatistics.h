#pragma once

#include "engine/EngineStatus.h"

#include <QMap>
#include <QString>

#include <optional>

// What the statistics block says of a meeting, read from the engine's status: the lines of the
// meeting as a whole and those of each target language. A line that is none, or a text that is
// empty, is not shown.
namespace MeetingStatistics {
// One line of the meeting: its value, whether it warns, and its tooltip.
struct Line {
    QString value;
    bool warns = false;
    QString help;

    bool operator==(const Line &) const = default;
};

struct Meeting {
    std::optional<Line> heard;
    std::optional<Line> skipped;
    Line speechModel;
    std::optional<Line> translator;
};

struct Language {
    // How far the latest line is behind the speaker, in seconds.
    std::optional<double> behind;
    QString delays;
    QString current;
    QString problems;
    QString voiceError;
};

Meeting meeting(const std::optional<EngineStatus> &status);
Language language(const std::optional<EngineStatus> &status, const QString &code);

// "3 no words · 2 to catch up · 1 failed"; behind is what recognition skipped to catch up.
QString skips(const EngineStatus::MeetingStats &stats, qint64 behind);
// The speech model ("medium · 0.25× (smaller)"), or "Ready" / "Loading…" without one.
QString speechModel(const EngineStatus::Pipeline *pipeline);
// " · 12 requests · 50k in / 2.4k out · $0.50"; empty before the first request. No cost on credits.
QString usage(const std::optional<QMap<QString, double>> &usage, bool credits);
// "4 lines · captions 2.0 s (95%: 3.1 s)", with " · voice ..." once a line was aired.
QString delays(const EngineStatus::MeetingStats::Lang &lang);
// The voice waiting, its speed, shortening, lines queued and a long translation; empty without a channel.
QString current(const EngineStatus::Channel *channel, std::optional<double> busyFor);
// Voices skipped, sped up or shortened, failures and lines not made by the translator.
QString problems(const EngineStatus::MeetingStats::Lang &lang);
}
