#include "base/InputLimits.h"

QString InputLimits::readable(const QString &text)
{
    if (text.size() <= shownTextChars)
        return text;
    qsizetype keep = shownTextChars - 1;
    // A character outside the basic plane is two code units: never keep half of one.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.first(keep) + QChar(0x2026);
}
