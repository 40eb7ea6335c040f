#pragma once

#include "base/Outcome.h"

#include <QString>

// What an outcome tells, for comparing in a test: "done", "stale", or "refused: " / "unknown: "
// followed by its problem's text (and " (notice)" for a notice).
template <typename T>
QString outcomeText(const Outcome<T> &outcome)
{
    switch (outcome.kind()) {
    case Outcome<T>::Kind::Done:
        return QStringLiteral("done");
    case Outcome<T>::Kind::Stale:
        return QStringLiteral("stale");
    case Outcome<T>::Kind::Refused:
    case Outcome<T>::Kind::Unknown:
        break;
    }
    const QString kind = outcome.isRefused() ? QStringLiteral("refused: ") : QStringLiteral("unknown: ");
    const std::optional<Problem> &problem = outcome.problem();
    return kind + (problem ? problem->text + (problem->notice() ? QStringLiteral(" (notice)") : QString()) : QString());
}
