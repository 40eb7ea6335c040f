#pragma once

#include <QString>

namespace Slug {
inline constexpr qsizetype minimumLength = 3;
// A listener page's slug: runs of lower-case ASCII letters and digits joined by single hyphens,
// at least 3 characters. It becomes a path in the listener link and in the engine's environment.
bool isValid(const QString &slug);
// Free text turned into slug form: lower-cased in full, every user-perceived character other than
// one ASCII letter or digit becomes a hyphen, and runs of hyphens (also at the ends) are joined
// or dropped. Empty when the text holds no ASCII letter or digit; it may be shorter than a slug.
QString cleaned(const QString &text);
}
