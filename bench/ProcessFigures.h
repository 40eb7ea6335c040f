#pragma once

// What the CPU benchmarks read of a process from outside: its processor ticks, its memory and the
// machine's load.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <unistd.h>

// user + system ticks of the process, from /proc/PID/stat.
inline std::optional<qint64> cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold spaces: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// Runs the event loop for this long.
inline void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The share of one core (in %) the process used over the next `seconds`, the event loop running.
inline std::optional<double> shareOfCore(qint64 pid, int seconds)
{
    const std::optional<qint64> before = cpuTicks(pid);
    QElapsedTimer clock;
    clock.start();
    pause(seconds * 1000);
    const std::optional<qint64> after = cpuTicks(pid);
    const qint64 elapsed = clock.elapsed();
    if (!before || !after || elapsed <= 0)
        return std::nullopt;
    return 100.0 * double(*after - *before) / double(sysconf(_SC_CLK_TCK)) / (double(elapsed) / 1000.0);
}

// Runs the event loop until the condition holds; false when it did not within the time.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        pause(100);
    }
    return true;
}

// A "Name: N kB" line of a /proc file, in kB.
inline qint64 kilobytes(const QString &path, const QByteArray &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

struct Memory {
    qint64 residentKb = -1;
    qint64 privateKb = -1;
};

inline Memory memoryOf(qint64 pid)
{
    const QString rollup = QStringLiteral("/proc/%1/smaps_rollup").arg(pid);
    Memory memory;
    memory.residentKb = kilobytes(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS");
    memory.privateKb = kilobytes(rollup, "Private_Clean") + kilobytes(rollup, "Private_Dirty");
    return memory;
}

inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}
