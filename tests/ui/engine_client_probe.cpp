// Built only by tst_engineclientrefused: a view that reaches for the engine's client.
#include "core/AppModel.h"
#include "engine/client/Engine.h"

void probe(AppModel &model)
{
    model.restartEngine();
}
