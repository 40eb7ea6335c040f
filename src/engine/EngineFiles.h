#pragma once

#include <QString>

// The files the engine leaves beside the console: its output log in the log folder and the file
// naming its running process in the support folder.
namespace EngineFiles {
// logs/engine-output.log, where the engine's output goes.
QString outputLog();
// The file holding the running engine's process id ("engine.pid" in the support folder).
QString pid();
// Shows the output log in the file browser, or the log folder when there is no log yet.
void revealOutputLog();
}
