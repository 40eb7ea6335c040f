/*
 * Builds both paths afresh from AppPaths on each call, and picks what the file browser shows by
 * whether the log exists at that moment.
 */
#include "engine/EngineFiles.h"

#include "base/AppPaths.h"
#include "base/FileManager.h"

#include <QFileInfo>

QString EngineFiles::outputLog()
{
    return AppPaths::logs() + QStringLiteral("/engine-output.log");
}

QString EngineFiles::pid()
{
    return AppPaths::support() + QStringLiteral("/engine.pid");
}

void EngineFiles::revealOutputLog()
{
    const QString log = outputLog();
    if (QFileInfo::exists(log))
        FileManager::showItem(log);
    else
        FileManager::showFolder(AppPaths::logs());
}
