#include "ui/kit/WidgetSync.h"

#include <QLabel>
#include <QWidget>

void WidgetSync::setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void WidgetSync::setToolTip(QWidget *widget, const QString &plainText)
{
    const QString tip = plainToolTip(plainText);
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
}

void WidgetSync::setVisible(QWidget *widget, bool visible)
{
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))
        + QStringLiteral("</qt>");
}
