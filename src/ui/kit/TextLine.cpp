#include "ui/kit/TextLine.h"

#include <QLabel>

QLabel *textLine(QWidget *parent, const QString &name, TextStyle style, ColorRole role)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    Typography::apply(label, style);
    ColorRoles::apply(label, role);
    return label;
}
