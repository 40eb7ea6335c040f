#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// One engine log line of the operator feed. Every line gets a fresh id, so
// equal texts stay separate lines.
struct LogLine {
    QUuid id;
    QString level; // the engine's level word: "error", "warn", "info", ...
    QString text;

    // The line of a feed message of type "log", from its "level" and "text" members where they
    // were text: "info" and the empty text otherwise.
    static LogLine create(const std::optional<QString> &level, const std::optional<QString> &text);

    bool operator==(const LogLine &) const = default;
};
