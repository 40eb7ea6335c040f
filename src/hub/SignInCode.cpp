/*
 * Shapes a typed sign-in code into its display form and finds the matching cursor place by
 * counting code characters, leaving out the dash.
 */
#include "hub/SignInCode.h"

QString Hub::pairingFormat(const QString &text)
{
    QString kept;
    for (const QChar c : text.toUpper()) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            kept.append(c);
        if (kept.size() == 8)
            break;
    }
    if (kept.size() < 5)
        return kept;
    return kept.left(4) + u'-' + kept.mid(4);
}

int Hub::pairingCursor(const QString &text, int cursor)
{
    const qsizetype before = pairingFormat(text.left(cursor)).remove(u'-').size();
    const QString formatted = pairingFormat(text);
    qsizetype position = 0;
    // For "abcde", a cursor at 4 stays at 4, before the dash; a cursor at 5 becomes 6, the end of
    // "ABCD-E".
    for (qsizetype seen = 0; position < formatted.size() && seen < before; ++position) {
        if (formatted.at(position) != u'-')
            ++seen;
    }
    return int(position);
}
