#pragma once

#include <QString>

// Locations of the console's own files. Computed on each use, never created here.
namespace AppPaths {
// The application support folder ("Vorlune" in the user's data folder); the engine's VORLUNE_HOME.
QString support();
// The engine's log folder inside the support folder.
QString logs();
// The resources folder shipped beside the executable ("../lib/vorlune"), or empty when it does not exist.
QString resources();
}
