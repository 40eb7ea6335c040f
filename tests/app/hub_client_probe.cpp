// A view that includes the hub client; built only by tst_viewrefusesthehubclient, which passes when
// the build refuses it.
#include "hub/client/HubClient.h"
