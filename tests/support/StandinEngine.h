#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Control of the stand-in engine (tests/standin/engine) from a test: its
// behaviour.json and the records it writes, all in <support folder>/standin.
// See tests/standin/engine/README.md for the keys.
namespace StandinEngine {
// The control folder: the support folder's "standin".
QString folder();
// Replaces behaviour.json (atomically: the stand-in re-reads it on every request).
void setBehaviour(const QJsonObject &behaviour);
// Removes behaviour.json and every record.
void reset();
// One object per launch, oldest first: pid, time, argv, cmdline, executable, cwd, env.
QList<QJsonObject> launches();
// One object per request, oldest first: pid, time, method, path, query, body.
QList<QJsonObject> requests();
}
