#pragma once

#include "engine/PublishedEngine.h"

#include <QString>

// The facts line sent with the support logs, e.g.
// "Vorlune 0.1.0 (0), Debian GNU/Linux 12 (bookworm), engine running, meeting running".
namespace SupportFacts {
// An empty version or build reads as "?".
QString line(const QString &version, const QString &build, const QString &system, const PublishedEngine::State &engine,
             bool meetingRuns);
// This build's version and build number and the name of the system it runs on.
QString line(const PublishedEngine::State &engine, bool meetingRuns);
// This build's version ("0.1.0") and build number; empty when the build did not say.
QString version();
QString build();
}
