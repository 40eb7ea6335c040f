/*
 * Points the environment of the test process at a temporary home and cuts it off from the
 * session's displays. The folder is held by a file-level pointer, so it lasts until the process
 * exits and is then removed.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> homeFolder;

void setPath(const char *name, const QString &path)
{
    // The folder is made first, so the variable never names a missing one.
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
}
}

void TestEnvironment::isolate()
{
    homeFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vorlune-test-XXXXXX"));
    const QString root = homeFolder->path();
    setPath("HOME", root);
    setPath("XDG_DATA_HOME", root + QStringLiteral("/.local/share"));
    setPath("XDG_CONFIG_HOME", root + QStringLiteral("/.config"));
    setPath("XDG_CACHE_HOME", root + QStringLiteral("/.cache"));
    setPath("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString TestEnvironment::home()
{
    return homeFolder ? homeFolder->path() : QString();
}

QString TestEnvironment::resources()
{
    return qEnvironmentVariable("VORLUNE_TEST_RESOURCES");
}

QString TestEnvironment::standins()
{
    return qEnvironmentVariable("VORLUNE_STANDIN_DIR");
}
