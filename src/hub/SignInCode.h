#pragma once

#include <QString>

namespace Hub {
// The sign-in code as the operator types it: upper case, ASCII letters and
// digits only, at most 8, a "-" after the fourth once there are five.
QString pairingFormat(const QString &text);
}
