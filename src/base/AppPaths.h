#pragma once

#include <QString>
#include <QUrl>

// Locations of the console's own files. Computed on each use, never created here.
namespace AppPaths {
// The application support folder ("Vorlune" in the user's data folder); the engine's VORLUNE_HOME.
QString support();
// The engine's log folder inside the support folder.
QString logs();
// The resources folder shipped beside the executable ("../lib/vorlune"), or empty when it does not exist.
QString resources();
// The hub's base address, read again whenever the settings file changed: the preference "HubURL"
// with "/" trimmed from both ends, or the built-in address when that is absent,
// does not parse, or is not https (http only for a loopback host, so the device
// token never crosses a network in the clear). Never ends with "/".
QUrl hub();
// hub() with `path` appended as one more path component ("/api/vl/billing",
// "account", a listener page's slug): exactly one "/" between the two.
QUrl hubPage(const QString &path);
// A page of the service's website ("/privacy"); the website's address is fixed, whatever hub
// address is set.
QUrl website(const QString &path);
// 127.0.0.0/8, ::1 or "localhost".
bool isLoopback(const QUrl &url);
}
