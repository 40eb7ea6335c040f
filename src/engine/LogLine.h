#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// How grave a log line is: the engine's level word "error" or "warn"; any other (and none), other.
enum class LogLevel { Error, Warning, Other };

// One engine log line of the operator feed. Every line gets a fresh id, so
// equal texts stay separate lines.
struct LogLine {
    QUuid id;
    LogLevel level = LogLevel::Other;
    QString text;

    // The line of a feed message of type "log", from its "level" and "text" members where they
    // were text: other and the empty text otherwise.
    static LogLine create(const std::optional<QString> &level, const std::optional<QString> &text);

    bool operator==(const LogLine &) const = default;
};
