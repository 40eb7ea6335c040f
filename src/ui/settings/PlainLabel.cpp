/*
 * Creates a label with its name, literal text format, style and colour set, leaving the text to
 * the caller.
 */
#include "ui/settings/PlainLabel.h"

#include <QLabel>

QLabel *plainLabel(const char *name, TextStyle style, ColorRole role, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    Typography::apply(label, style);
    ColorRoles::apply(label, role);
    return label;
}
