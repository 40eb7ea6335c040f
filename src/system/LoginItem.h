#pragma once

#include <QString>

// Starting the console when the user logs in, through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/vorlune.desktop).
namespace LoginItem {
// Writes (on) or removes (off) the autostart entry for this executable. A failure
// is only logged as one line "launch at login: " with the error.
void set(bool on);
// The entry exists and the desktop has not switched it off.
bool isOn();
// Where the entry lives.
QString entryPath();
// The entry's text for a program at that path; the Exec line quotes the path so
// that no character in it can change the command.
QString desktopEntry(const QString &program);
}
