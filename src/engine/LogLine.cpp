#include "engine/LogLine.h"

LogLine LogLine::create(const std::optional<QString> &level, const std::optional<QString> &text)
{
    return LogLine{QUuid::createUuid(), level.value_or(QStringLiteral("info")), text.value_or(QString())};
}
