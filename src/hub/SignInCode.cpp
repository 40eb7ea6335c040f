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
