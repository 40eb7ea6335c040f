#include "core/Slug.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {
bool asciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
}

bool Slug::isValid(const QString &slug)
{
    static const QRegularExpression grammar(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]+(?:-[a-z0-9]+)*")));
    return slug.size() >= minimumLength && grammar.match(slug).hasMatch();
}

QString Slug::cleaned(const QString &text)
{
    // QString::toLower maps in full (the dotted capital I becomes "i" and a combining dot).
    const QString lower = text.toLower();
    QString replaced;
    replaced.reserve(lower.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        // A character is kept only when it is one scalar below U+0080 (one UTF-16 unit then).
        if (end - start == 1 && asciiLetterOrDigit(lower.at(start)))
            replaced.append(lower.at(start));
        else
            replaced.append(u'-');
        start = end;
    }
    return replaced.split(u'-', Qt::SkipEmptyParts).join(u'-');
}
