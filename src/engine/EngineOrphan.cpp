/*
 * Ends an engine still running from an earlier console, found through the process id in
 * engine.pid. The id alone proves nothing, so identify fetches the process's owner and arguments,
 * from /proc or else from ps, and isEngine must accept them before endEngine sends a signal. All
 * of it blocks the calling thread, for about 3.2 s before time scaling when the process ignores
 * SIGTERM.
 */
#include "engine/Engine.h"

#include "base/TimeScale.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct ProcessIdentity {
    uid_t owner;
    QStringList arguments;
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
    // A process this user may not signal fails here too, and so counts as ended.
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(procPath(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself contain ')', so the last one is sought: in "42 (python3)
    // Z 1" it stands at index 11 and the state letter at 13.
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || nameEnd + 2 >= line.size() || line.at(nameEnd + 2) != 'Z';
}

std::optional<ProcessIdentity> identifyFromProc(pid_t pid)
{
    struct stat info {};
    if (::stat(QFile::encodeName(procPath(pid)).constData(), &info) != 0)
        return std::nullopt;
    QFile cmdline(procPath(pid, "cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> parts = cmdline.readAll().split('\0');
    // Each argument ends in a NUL, so the split leaves one empty part at the end. An empty command
    // line becomes an empty list, which isEngine refuses.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList arguments;
    for (const QByteArray &part : parts)
        arguments.append(QString::fromUtf8(part));
    return ProcessIdentity{info.st_uid, arguments};
}

// Where /proc is missing: the arguments as ps prints them, split at spaces.
std::optional<ProcessIdentity> identifyFromPs(pid_t pid)
{
    QProcess ps;
    ps.setStandardErrorFile(QProcess::nullDevice());
    ps.start(QStringLiteral("/bin/ps"), {QStringLiteral("-o"), QStringLiteral("uid="), QStringLiteral("-o"),
                                         QStringLiteral("args="), QStringLiteral("-p"), QString::number(pid)});
    if (!ps.waitForStarted() || !ps.waitForFinished())
        return std::nullopt;
    QStringList words = QString::fromUtf8(ps.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // ps prints no line for a pid that is gone.
    if (words.size() < 2)
        return std::nullopt;
    bool ok = false;
    const uint owner = words.takeFirst().toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return ProcessIdentity{owner, words};
}

std::optional<ProcessIdentity> identify(pid_t pid)
{
    return QFileInfo(QStringLiteral("/proc/self")).isDir() ? identifyFromProc(pid) : identifyFromPs(pid);
}

// A python interpreter running "-m app" with "--app" among the module's
// arguments. Whole arguments only, so that a reused pid of any other program
// is never taken for the engine.
bool isEngine(const ProcessIdentity &process)
{
    if (process.owner != ::getuid() || process.arguments.isEmpty())
        return false;
    static const QRegularExpression interpreter(QStringLiteral("^python[0-9.]*$"));
    if (!interpreter.match(QFileInfo(process.arguments.first()).fileName()).hasMatch())
        return false;
    // For "python3 -m app --app" the pair matches at i = 1 and the search from index 3 finds
    // "--app"; one standing before "-m" would not count.
    for (qsizetype i = 1; i + 1 < process.arguments.size(); ++i) {
        if (process.arguments.at(i) == QLatin1String("-m") && process.arguments.at(i + 1) == QLatin1String("app"))
            return process.arguments.indexOf(QStringLiteral("--app"), i + 2) >= 0;
    }
    return false;
}

void endEngine(pid_t pid)
{
    ::kill(pid, SIGTERM);
    // Once the process has ended, the remaining checks pass without sleeping.
    for (int check = 0; check < 30; ++check) {
        if (alive(pid))
            QThread::msleep(TimeScale::scaledMs(100));
    }
    if (alive(pid)) {
        ::kill(pid, SIGKILL);
        QThread::msleep(TimeScale::scaledMs(200));
    }
}
}

// An engine can outlive a crashed console; engine.pid tells where it is.
void Engine::reapOrphan()
{
    QFile pidFile(pidURL());
    if (pidFile.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const pid_t pid = QString::fromUtf8(pidFile.readAll()).trimmed().toInt(&ok, 10);
        pidFile.close();
        // kill takes 0 and negative numbers as groups of processes, and 1 is the init process, so
        // none of these may reach it.
        if (ok && pid > 1 && pid != ::getpid() && alive(pid)) {
            const std::optional<ProcessIdentity> process = identify(pid);
            if (process && isEngine(*process))
                endEngine(pid);
        }
    }
    // The file goes in every case, also when its pid was unreadable or belonged to another
    // program.
    QFile::remove(pidURL());
}
