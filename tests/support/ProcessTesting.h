#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/types.h>

// Processes a test started or watches, seen from outside.
namespace ProcessTesting {
// Alive and not a zombie (signal 0 reaches a zombie too).
inline bool alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || nameEnd + 2 >= line.size() || line.at(nameEnd + 2) != 'Z';
}

// Sends SIGTERM and waits for the process: empty when it quit in order with exit status 0 (given
// only by its own main thread), else what happened.
inline QString terminateInOrder(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(60000))
        return QStringLiteral("still running a minute after SIGTERM");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("ended with status %1 (%2)")
            .arg(process.exitCode())
            .arg(process.exitStatus() == QProcess::NormalExit ? "exit" : "crash");
    return {};
}

// The resident memory of a process in kB, -1 when it cannot be read.
inline qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
}
