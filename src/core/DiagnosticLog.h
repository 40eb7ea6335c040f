#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>

// Reader of the engine's diagnostic log (JSON lines in shared.log and its rotations).
namespace DiagnosticLog {
// Entries of the last `days` days, oldest first: objects with a numeric "t" (seconds since
// 1970) later than the cut-off and a text "msg"; every other line is skipped.
QList<QJsonObject> lastDays(double days);
QList<QJsonObject> lastDays(double days, const QDateTime &now);
}
