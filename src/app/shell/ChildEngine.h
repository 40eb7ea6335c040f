#pragma once

#include <QString>

// The engine as seen at the very end of the process, when no part of Qt can be relied on: the
// process that the engine's pid file names, and only while it is a running child of this process.
// Nothing here but system calls, so it works on any thread and while the process exits.
namespace ChildEngine {
// Sends the engine SIGTERM and, if it still runs two seconds later, SIGKILL. False when the pid
// file names no running child of this process; then nothing is sent.
bool end(const char *pidFile);

// Call on the main thread; only the first call counts. From then on an exit() that bypasses the
// application's orderly quit (Qt's X11 backend calls it when the display's connection breaks)
// still ends the engine within about two seconds and removes its pid file.
void endAtExit(const QString &pidFile);
}
