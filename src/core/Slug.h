#pragma once

#include <QString>

namespace Slug {
// A listener page's slug: runs of lower-case ASCII letters and digits joined by single hyphens,
// at least 3 characters. It becomes a path in the listener link and in the engine's environment.
bool isValid(const QString &slug);
}
