/*
 * Holds the rules of the first-run flow: the stored names of its steps, which steps apply, where
 * to resume, and how a typed address is trimmed and checked. One table serves both directions of
 * the name conversion.
 */
#include "core/OnboardingFlow.h"

#include <array>
#include <utility>

namespace {
using OnboardingFlow::Step;

// A new step needs an entry here: without one rawValue() gives an empty string and step() cannot
// find it.
constexpr std::array<std::pair<Step, const char *>, 4> rawValues{{
    {Step::welcome, "welcome"},
    {Step::languages, "languages"},
    {Step::microphone, "microphone"},
    {Step::claude, "claude"},
}};
}

QString OnboardingFlow::rawValue(Step step)
{
    for (const auto &[known, text] : rawValues) {
        if (known == step)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<OnboardingFlow::Step> OnboardingFlow::step(const QString &rawValue)
{
    for (const auto &[known, text] : rawValues) {
        if (rawValue == QLatin1String(text))
            return known;
    }
    return std::nullopt;
}

QList<OnboardingFlow::Step> OnboardingFlow::steps(bool ownKey)
{
    if (ownKey)
        return {Step::welcome, Step::languages, Step::microphone, Step::claude};
    return {Step::welcome, Step::languages, Step::microphone};
}

OnboardingFlow::Step OnboardingFlow::resumed(const std::optional<QString> &stored, bool hasToken, bool ownKey)
{
    if (!hasToken)
        return Step::welcome;
    // Nothing stored and unrecognised text both count as welcome, which becomes languages below.
    const Step named = stored ? step(*stored).value_or(Step::welcome) : Step::welcome;
    // A step the active list lacks (the key step of a flow on credit) would leave the flow with
    // no way forward or back.
    if (named == Step::welcome || !steps(ownKey).contains(named))
        return Step::languages;
    return named;
}

QString OnboardingFlow::trimmedAddress(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

bool OnboardingFlow::isEmail(const QString &text)
{
    const QString trimmed = trimmedAddress(text);
    const qsizetype at = trimmed.indexOf(u'@');
    // Covers both a missing "@" (-1) and a leading one (0).
    if (at <= 0)
        return false;
    if (!trimmed.mid(at + 1).contains(u'.'))
        return false;
    return !trimmed.contains(u' ');
}
