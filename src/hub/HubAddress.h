#pragma once

#include <QString>
#include <QUrl>

namespace AppPaths {
// The hub's base address, read afresh on every call: the preference "HubURL"
// with "/" trimmed from both ends, or the built-in address when that is absent,
// does not parse, or is not https (http only for a loopback host, so the device
// token never crosses a network in the clear). Never ends with "/".
QUrl hub();
// hub() with `path` appended as one more path component ("/api/vl/billing",
// "account", a listener page's slug): exactly one "/" between the two.
QUrl hubPage(const QString &path);
}

namespace HubAddress {
// 127.0.0.0/8, ::1 or "localhost".
bool isLoopback(const QUrl &url);
// The host named in "Cannot reach …": the hub's, or the website's when it has none.
QString hostForMessages();
}
