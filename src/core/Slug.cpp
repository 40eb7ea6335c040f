#include "core/Slug.h"

#include <QRegularExpression>

bool Slug::isValid(const QString &slug)
{
    static const QRegularExpression grammar(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]+(?:-[a-z0-9]+)*")));
    return slug.size() >= 3 && grammar.match(slug).hasMatch();
}
