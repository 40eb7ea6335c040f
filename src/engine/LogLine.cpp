/*
 * Turns a feed message's optional level and text into a log line.
 */
#include "engine/LogLine.h"

LogLine LogLine::create(const std::optional<QString> &level, const std::optional<QString> &text)
{
    LogLevel grade = LogLevel::Other;
    // An empty optional equals neither word, so it stays Other.
    if (level == QLatin1String("error"))
        grade = LogLevel::Error;
    else if (level == QLatin1String("warn"))
        grade = LogLevel::Warning;
    return LogLine{QUuid::createUuid(), grade, text.value_or(QString())};
}
