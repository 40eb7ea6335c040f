/*
 * Builds a label with its format, wrapping, font and colour set, leaving the text for the caller
 * to fill in.
 */
#include "ui/kit/TextLine.h"

#include <QLabel>

QLabel *textLine(QWidget *parent, const QString &name, TextStyle style, ColorRole role, LineWrap wrap)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap == LineWrap::Wrap);
    Typography::apply(label, style);
    ColorRoles::apply(label, role);
    return label;
}
