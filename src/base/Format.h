#pragma once

#include <QString>

// Number formatting shared by every window. Formats that are printf-style round the way printf
// does (ties to even on the exact binary value: 8.5 gives "8"), whatever the user's locale.
namespace Format {
// Megabytes: "486 MB" below 1000 (halves rounded away from zero), else "%.1f GB" ("1.3 GB").
QString size(double megabytes);
// Seconds: "59 s" below 60 (truncated), else whole minutes ("2 min", halves rounded up), no hours.
QString minutes(double seconds);
// The value as printf's "%.<decimals>f" gives it in the C locale.
QString fixed(double value, int decimals);
}
