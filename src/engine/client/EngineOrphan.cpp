// Clearing an engine left over by a console that ended without stopping it.
#include "engine/client/Engine.h"

#include "base/TimeScale.h"
#include "engine/EngineFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
struct ProcessIdentity {
    uid_t owner;
    QStringList arguments;
    // Its VORLUNE_HOME; none when it has none or its environment cannot be read.
    std::optional<QString> home;
    // Its working folder; empty when it cannot be read.
    QString folder;
};

QString procPath(pid_t pid, const char *entry = nullptr)
{
    QString path = QStringLiteral("/proc/%1").arg(pid);
    if (entry)
        path += QLatin1Char('/') + QLatin1String(entry);
    return path;
}

// Signal 0 reaches a zombie too, but a zombie has ended.
bool alive(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(procPath(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || nameEnd + 2 >= line.size() || line.at(nameEnd + 2) != 'Z';
}

// The NUL-separated entries of a /proc file; none when it cannot be read.
std::optional<QList<QByteArray>> procEntries(pid_t pid, const char *entry)
{
    QFile file(procPath(pid, entry));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> parts = file.readAll().split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// Without /proc nothing is identified, so no process is taken for the engine.
std::optional<ProcessIdentity> identify(pid_t pid)
{
    struct stat info { };
    if (::stat(QFile::encodeName(procPath(pid)).constData(), &info) != 0)
        return std::nullopt;
    const std::optional<QList<QByteArray>> cmdline = procEntries(pid, "cmdline");
    if (!cmdline)
        return std::nullopt;
    ProcessIdentity process{info.st_uid, {}, std::nullopt, QFileInfo(procPath(pid, "cwd")).symLinkTarget()};
    for (const QByteArray &part : *cmdline)
        process.arguments.append(QString::fromUtf8(part));
    if (const std::optional<QList<QByteArray>> environment = procEntries(pid, "environ")) {
        for (const QByteArray &variable : *environment) {
            if (variable.startsWith("VORLUNE_HOME="))
                process.home = QString::fromUtf8(variable.mid(qsizetype(sizeof("VORLUNE_HOME=") - 1)));
        }
    }
    return process;
}

bool sameFolder(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// This user's python interpreter running "-m app" with "--app" among the
// module's arguments (whole arguments only, so that a reused pid of any other
// program is never taken for the engine), and this console's: its VORLUNE_HOME
// is this console's support folder, or, when it has none that can be read, it
// runs in this console's engine folder. Another console's engine (another
// home) is never taken for this one's.
bool isOurEngine(const ProcessIdentity &process, const QString &engineFolder)
{
    if (process.owner != ::getuid() || process.arguments.isEmpty())
        return false;
    if (process.home ? !sameFolder(*process.home, AppPaths::support()) : !sameFolder(process.folder, engineFolder))
        return false;
    static const QRegularExpression interpreter(QStringLiteral("^python[0-9.]*$"));
    if (!interpreter.match(QFileInfo(process.arguments.first()).fileName()).hasMatch())
        return false;
    for (qsizetype i = 1; i + 1 < process.arguments.size(); ++i) {
        if (process.arguments.at(i) == QLatin1String("-m") && process.arguments.at(i + 1) == QLatin1String("app"))
            return process.arguments.indexOf(QStringLiteral("--app"), i + 2) >= 0;
    }
    return false;
}

// Polls without blocking the event loop until the process has ended or the time is up.
QCoro::Task<bool> waitForEnd(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + TimeScale::peerLimit(limit);
    while (std::chrono::steady_clock::now() < end) {
        if (!alive(pid))
            co_return true;
        co_await TimeScale::sleep(100ms);
    }
    co_return !alive(pid);
}
}

// The engine that engine.pid names, when it still runs and is this console's
// own. The file is removed either way.
std::optional<qint64> Engine::findOrphan(const QString &engineFolder)
{
    std::optional<qint64> orphan;
    QFile pidFile(EngineFiles::pid());
    if (pidFile.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const pid_t pid = QString::fromUtf8(pidFile.read(32)).trimmed().toInt(&ok, 10);
        pidFile.close();
        if (ok && pid > 1 && pid != ::getpid() && alive(pid)) {
            const std::optional<ProcessIdentity> process = identify(pid);
            if (process && isOurEngine(*process, engineFolder))
                orphan = pid;
        }
    }
    QFile::remove(EngineFiles::pid());
    return orphan;
}

// SIGTERM, up to 3 s to end, then SIGKILL; the event loop runs meanwhile.
QCoro::Task<> Engine::endOrphan(qint64 pid)
{
    const auto process = pid_t(pid);
    ::kill(process, SIGTERM);
    if (co_await waitForEnd(process, 3s))
        co_return;
    ::kill(process, SIGKILL);
    co_await waitForEnd(process, 1s);
}
