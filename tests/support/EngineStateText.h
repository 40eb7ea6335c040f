#pragma once

#include "engine/client/Engine.h"

#include <QByteArray>

// How QCOMPARE prints the engine's state when a comparison fails.
inline char *toString(const Engine::State &state)
{
    static const char *const names[] = {"stopped", "starting", "running", "failed"};
    QByteArray text = names[state.kind()];
    if (state.kind() == Engine::State::Failed)
        text += ": " + state.message().toUtf8();
    return qstrdup(text.constData());
}
