#pragma once

#include <QString>

namespace Hub {

// How the congregation pays for its meetings, as the hub names it: credit it buys ("credits"), its
// own AI key ("own_key"), or at no charge ("internal"). A name the console does not know is unknown.
enum class BillingMode { credits, ownKey, internal, unknown };

BillingMode billingMode(const QString &name);

}
