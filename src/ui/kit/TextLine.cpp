#include "ui/kit/TextLine.h"

#include <QLabel>

QLabel *textLine(QWidget *parent, const QString &name, TextStyle style, ColorRole role)
{
    QLabel *label = plainLabel(nullptr, style, role, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QLabel *plainLabel(const char *name, TextStyle style, ColorRole role, QWidget *parent)
{
    auto *label = new QLabel(parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    Typography::apply(label, style);
    ColorRoles::apply(label, role);
    return label;
}
