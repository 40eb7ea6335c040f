#pragma once

#include <QString>

namespace Hub {
// The sign-in code as the operator types it: upper case, ASCII letters and
// digits only, at most 8, a "-" after the fourth once there are five.
QString pairingFormat(const QString &text);
// Where a cursor at `cursor` in `text` stands in pairingFormat(text): after the same characters of
// the code, so that a character fixed mid-code keeps the cursor where it was.
int pairingCursor(const QString &text, int cursor);
}
