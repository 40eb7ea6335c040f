/*
 * Works out what a launch of the engine needs: the program with its arguments and folder, the
 * environment it gets and a free port. Nothing is started here. An empty result from command()
 * means that no runnable engine was found, and a 0 from freePort() that no port could be had.
 */
#include "engine/client/Engine.h"

#include "base/Preferences.h"
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

namespace {
bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    // A folder usually carries the executable bit too, hence the file test.
    return info.isFile() && info.isExecutable();
}
}

// The engine in the resources, or (development only) a source folder named by
// the preference EngineDir, run through the package runner uv.
std::optional<Engine::Command> Engine::command(const QString &resources)
{
    QString sourceFolder = Preferences::engineDir.value();
    if (!sourceFolder.isEmpty()) {
        // No shell expands the tilde here: "~/engine" loses its first character and becomes the
        // home folder plus "/engine". A form such as "~name/engine" stays as written.
        if (sourceFolder == QLatin1String("~") || sourceFolder.startsWith(QLatin1String("~/")))
            sourceFolder = QDir::homePath() + sourceFolder.mid(1);
        const QStringList runners{QStringLiteral("/opt/homebrew/bin/uv"), QStringLiteral("/usr/local/bin/uv"),
                                  QDir::homePath() + QStringLiteral("/.local/bin/uv")};
        for (const QString &runner : runners) {
            if (isExecutableFile(runner))
                return Command{runner,
                               {QStringLiteral("run"), QStringLiteral("--quiet"), QStringLiteral("--project"), sourceFolder,
                                QStringLiteral("python")},
                               sourceFolder};
        }
        // A source folder without a runner ends the search; the engine in the resources is not
        // tried instead.
        return std::nullopt;
    }
    if (resources.isEmpty() || !QFileInfo(resources).isDir())
        return std::nullopt;
    const QString python = resources + QStringLiteral("/python/bin/python3");
    if (!isExecutableFile(python))
        return std::nullopt;
    // -s leaves out the user's own site-packages, and -B keeps Python from writing bytecode files.
    return Command{python, {QStringLiteral("-s"), QStringLiteral("-B")}, resources + QStringLiteral("/engine")};
}

QProcessEnvironment Engine::childEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList names = environment.keys();
    for (const QString &name : names) {
        // Inherited settings go before VORLUNE_HOME is inserted below; the other order would
        // remove it again.
        if (name.startsWith(QLatin1String("VORLUNE_")))
            environment.remove(name);
    }
    environment.remove(QStringLiteral("ANTHROPIC_API_KEY"));
    environment.remove(QStringLiteral("CLAUDE_CODE_OAUTH_TOKEN"));
    environment.insert(QStringLiteral("VORLUNE_HOME"), AppPaths::support());
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    QString path = QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    if (!m_resources.isEmpty() && QFileInfo(m_resources).isDir())
        path = m_resources + QStringLiteral("/bin:") + path;
    environment.insert(QStringLiteral("PATH"), path);
    // Applied last, so these entries override everything above, PATH included.
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

// The port is released again before the engine binds it.
int Engine::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // Read before close(), after which the server reports port 0.
    const int port = probe.serverPort();
    probe.close();
    return port;
}
