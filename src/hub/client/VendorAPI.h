#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include <QUrl>

// The AI vendor's API endpoint used by the key check. Only tests point it
// elsewhere (at a stand-in on this computer); nothing the operator sets does.
namespace VendorAPI {
QUrl address();
// An empty address restores the vendor's own.
void setAddressForTests(const QUrl &address);
}
