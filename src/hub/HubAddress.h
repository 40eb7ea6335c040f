#pragma once

#include "base/AppPaths.h"

#include <QString>

namespace HubAddress {
// The host named in "Cannot reach …": the hub's, or the website's when it has none.
QString hostForMessages();
}
