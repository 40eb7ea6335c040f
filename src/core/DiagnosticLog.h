#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

// Reader of the engine's diagnostic log (JSON lines in shared.log and its rotations).
namespace DiagnosticLog {
// Entries of the last `days` days, oldest first: objects with a numeric "t" (seconds since
// 1970) later than the cut-off and a text "msg"; every other line is skipped. Only what one
// upload carries is read: the files are read backwards from their newest line, until the
// entries found fill an upload (HubClient::logUploadBytes, HubClient::logUploadLines) or a few
// uploads' worth of the files was read, so that a log of any size costs the same.
QList<QJsonObject> lastDays(double days);
QList<QJsonObject> lastDays(double days, const QDateTime &now);
// lastDays(days), read on a thread of its own.
QCoro::Task<QList<QJsonObject>> lastDaysInBackground(double days);
}
