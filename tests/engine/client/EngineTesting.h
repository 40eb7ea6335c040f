#pragma once

// Helpers shared by the tests that run the engine supervisor against the stand-in engine.

#include "EngineStateText.h"
#include "ProcessTesting.h"
#include "base/AppPaths.h"
#include "engine/client/Engine.h"

#include <QFile>
#include <QJsonObject>
#include <QtTest>

namespace EngineTesting {
// How long a test waits for the stand-in engine to start and answer: long, since a loaded machine
// can take seconds to start a Python program.
inline constexpr int startDeadline = 30000;

inline QString pidFile()
{
    return AppPaths::support() + QStringLiteral("/engine.pid");
}
inline QString logFile()
{
    return AppPaths::logs() + QStringLiteral("/engine-output.log");
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using ProcessTesting::alive;

inline qint64 pidOf(const QJsonObject &launch)
{
    return launch.value(QStringLiteral("pid")).toInteger();
}

// The "launch #N (attempt M)" parts of the log's header lines, in order.
inline QStringList headers(const QByteArray &log)
{
    static const QRegularExpression header(
        QStringLiteral("\\n===== \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ (launch #\\d+ \\(attempt \\d+\\)) =====\\n"));
    QStringList found;
    auto matches = header.globalMatch(QString::fromUtf8(log));
    while (matches.hasNext())
        found.append(matches.next().captured(1));
    return found;
}
}
