/*
 * Joins version, build, system name, engine state and meeting state into one line of text; the
 * short line() collects this build's own values and passes them to the long one.
 */
#include "core/SupportFacts.h"

#include <QSysInfo>

namespace {
QString orQuestionMark(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

QString engineWords(PublishedEngine::State::Kind kind)
{
    switch (kind) {
    case PublishedEngine::State::Stopped:
        return QStringLiteral(", engine stopped");
    case PublishedEngine::State::Starting:
        return QStringLiteral(", engine starting");
    case PublishedEngine::State::Running:
        return QStringLiteral(", engine running");
    case PublishedEngine::State::Failed:
        return QStringLiteral(", engine failed to start");
    }
    // Reached only by a value outside the four kinds, which then adds nothing to the line.
    return {};
}
}

QString SupportFacts::line(const QString &version, const QString &build, const QString &system,
                           const PublishedEngine::State &engine, bool meetingRuns)
{
    return QStringLiteral("Vorlune ") + orQuestionMark(version) + QStringLiteral(" (") + orQuestionMark(build)
        + QStringLiteral("), ") + system + engineWords(engine.kind())
        + (meetingRuns ? QStringLiteral(", meeting running") : QString());
}

QString SupportFacts::version()
{
#ifdef VORLUNE_VERSION
    // QStringLiteral needs a string literal, so the build must define the macro with its quotes;
    // without the macro the empty string shows as "?" in the line.
    return QStringLiteral(VORLUNE_VERSION);
#else
    return QString();
#endif
}

QString SupportFacts::build()
{
#ifdef VORLUNE_BUILD
    return QStringLiteral(VORLUNE_BUILD);
#else
    return QString();
#endif
}

QString SupportFacts::line(const PublishedEngine::State &engine, bool meetingRuns)
{
    return line(version(), build(), QSysInfo::prettyProductName(), engine, meetingRuns);
}
