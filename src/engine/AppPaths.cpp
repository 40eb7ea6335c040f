/*
 * Derives the paths from two roots: the user's data folder for support and logs, the executable's
 * folder for resources.
 */
#include "engine/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString AppPaths::support()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorlune");
}

QString AppPaths::logs()
{
    return support() + QStringLiteral("/logs");
}

QString AppPaths::resources()
{
    // cleanPath resolves the ".." in the text alone, without following symbolic links.
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/vorlune"));
    return QFileInfo(folder).isDir() ? folder : QString();
}
