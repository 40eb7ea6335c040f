#include "core/SupportFacts.h"

#include <QSysInfo>

namespace {
QString orQuestionMark(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

QString engineWords(Engine::State::Kind kind)
{
    switch (kind) {
    case Engine::State::Stopped:
        return QStringLiteral(", engine stopped");
    case Engine::State::Starting:
        return QStringLiteral(", engine starting");
    case Engine::State::Running:
        return QStringLiteral(", engine running");
    case Engine::State::Failed:
        return QStringLiteral(", engine failed to start");
    }
    return {};
}
}

QString SupportFacts::line(const QString &version, const QString &build, const QString &system,
                           const Engine::State &engine, bool meetingRuns)
{
    return QStringLiteral("Vorlune ") + orQuestionMark(version) + QStringLiteral(" (") + orQuestionMark(build)
        + QStringLiteral("), ") + system + engineWords(engine.kind())
        + (meetingRuns ? QStringLiteral(", meeting running") : QString());
}

QString SupportFacts::line(const Engine::State &engine, bool meetingRuns)
{
#ifdef VORLUNE_VERSION
    const QString version = QStringLiteral(VORLUNE_VERSION);
#else
    const QString version;
#endif
#ifdef VORLUNE_BUILD
    const QString build = QStringLiteral(VORLUNE_BUILD);
#else
    const QString build;
#endif
    return line(version, build, QSysInfo::prettyProductName(), engine, meetingRuns);
}
