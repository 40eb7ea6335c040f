/*
 * Brings labels, tooltips, visibility and box layouts to a wanted state by comparing first. Texts
 * are compared in their InputLimits::readable() form, the one the label was given, so a text that
 * gets cut is not written again on each refresh.
 */
#include "ui/kit/WidgetSync.h"

#include "base/InputLimits.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

void WidgetSync::setText(QLabel *label, const QString &text)
{
    const QString shown = InputLimits::readable(text);
    if (label->text() != shown)
        label->setText(shown);
}

void WidgetSync::setSteadyText(QLabel *label, const QString &text)
{
    const QString shown = InputLimits::readable(text);
    if (label->text() == shown)
        return;
    // A widget of fixed size tells no layout of its new content.
    label->setText(shown);
    const QSize held = label->minimumSize();
    // Equal minimum and maximum mean an earlier call fixed the size. Held at 40 by 16, a text
    // needing 36 by 16 changes nothing, while one needing 52 by 16 grows the label to that; it
    // never shrinks.
    const bool fixed = held == label->maximumSize();
    const QSize needed = label->sizeHint();
    if (!fixed || needed.width() > held.width() || needed.height() > held.height())
        label->setFixedSize(fixed ? needed.expandedTo(held) : needed);
}

void WidgetSync::setToolTip(QWidget *widget, const QString &plainText)
{
    const QString tip = plainToolTip(plainText);
    if (widget->toolTip() != tip) {
        widget->setToolTip(tip);
        // Unset, a screen reader would read the tooltip with its markup.
        widget->setAccessibleDescription(InputLimits::readable(plainText));
    }
}

void WidgetSync::setVisible(QWidget *widget, bool visible)
{
    // isHidden() is the widget's own state; isVisible() would also be false under a hidden parent.
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return QStringLiteral("<qt>")
        + InputLimits::readable(text).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))
        + QStringLiteral("</qt>");
}

void WidgetSync::setWidgets(QBoxLayout *layout, const QList<QWidget *> &widgets, int stretch)
{
    // Counts down because a removal shifts the items after it. Spacers and nested layouts have no
    // widget and stay.
    for (int i = layout->count() - 1; i >= 0; --i) {
        QWidget *held = layout->itemAt(i)->widget();
        if (held && !widgets.contains(held)) {
            layout->removeWidget(held);
            held->hide();
        }
    }
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget *widget = widgets.at(i);
        // Positions before i are already final, so turning [A, B, C] into [C, A, B] moves only C.
        if (layout->indexOf(widget) != i) {
            layout->removeWidget(widget);
            layout->insertWidget(i, widget, stretch);
        }
        widget->show();
    }
}
