#include "app/shell/ChildEngine.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {
// The pid file that endAtExit() watches; empty until it is called.
char exitPidFile[4096];

// The process's state letter from /proc/PID/stat and its parent; false when it cannot be read.
bool readStat(pid_t pid, char &state, pid_t &parent)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[512];
    const ssize_t size = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (size <= 0)
        return false;
    text[size] = '\0';
    // The name may hold anything, so the fields are read after its last ')'.
    const char *nameEnd = std::strrchr(text, ')');
    int parentNumber = 0;
    if (!nameEnd || std::sscanf(nameEnd + 1, " %c %d", &state, &parentNumber) != 2)
        return false;
    parent = pid_t(parentNumber);
    return true;
}

// Running: not ended, and not a zombie that this process has not collected yet.
bool running(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    return readStat(pid, state, parent) && state != 'Z' && state != 'X';
}

// The pid in the pid file, when that process is a running child of this process; else 0.
pid_t childEngine(const char *pidFile)
{
    const int file = ::open(pidFile, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[32] = {};
    const ssize_t size = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (size <= 0)
        return 0;
    char *end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    char state = 0;
    pid_t parent = 0;
    if (pid <= 1 || end == text || !readStat(pid_t(pid), state, parent) || parent != ::getpid() || state == 'Z')
        return 0;
    return pid_t(pid);
}

void endEngineAtExit()
{
    // After the orderly quit the pid file is gone and there is nothing to do.
    if (ChildEngine::end(exitPidFile))
        ::unlink(exitPidFile);
}
}

bool ChildEngine::end(const char *pidFile)
{
    const pid_t engine = childEngine(pidFile);
    if (!engine)
        return false;
    ::kill(engine, SIGTERM);
    for (int check = 0; check < 40 && running(engine); ++check)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (running(engine))
        ::kill(engine, SIGKILL);
    return true;
}

void ChildEngine::endAtExit(const QString &pidFile)
{
    if (exitPidFile[0])
        return;
    const QByteArray path = QFile::encodeName(pidFile);
    if (path.isEmpty() || size_t(path.size()) >= sizeof exitPidFile)
        return;
    std::memcpy(exitPidFile, path.constData(), size_t(path.size()) + 1);
    std::atexit(endEngineAtExit);
}
