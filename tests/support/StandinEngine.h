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
// The records of one such file of any control folder (a console in another home has its own).
QList<QJsonObject> records(const QString &path);
// Posts to one of the test controls of the stand-in listening on `port` ("standin/feed", ...);
// its JSON answer, empty when it did not answer.
QJsonObject control(int port, const QString &path, const QJsonObject &body);
}
