#include "base/Format.h"

#include <charconv>
#include <cmath>

QString Format::fixed(double value, int decimals)
{
    // to_chars is locale-independent and rounds exactly as printf does in the C locale.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString Format::size(double megabytes)
{
    if (megabytes >= 1000)
        return fixed(megabytes / 1000, 1) + QStringLiteral(" GB");
    // + 0.0 turns a negative zero into zero, so nothing reads "-0 MB".
    return fixed(std::round(megabytes) + 0.0, 0) + QStringLiteral(" MB");
}

QString Format::minutes(double seconds)
{
    if (seconds < 60)
        return fixed(std::trunc(seconds) + 0.0, 0) + QStringLiteral(" s");
    return fixed(std::round(seconds / 60), 0) + QStringLiteral(" min");
}
