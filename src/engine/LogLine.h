#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

// One engine log line of the operator feed. Every line gets a fresh id, so
// equal texts stay separate lines.
struct LogLine {
    QUuid id;
    QString level; // the engine's level word: "error", "warn", "info", ...
    QString text;

    // The line of a feed message of type "log": its "level" and "text" members
    // when they are text, else "info" and the empty text.
    static LogLine fromMessage(const QJsonObject &message);

    bool operator==(const LogLine &) const = default;
};
