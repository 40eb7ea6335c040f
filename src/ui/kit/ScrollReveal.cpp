#include "ui/kit/ScrollReveal.h"

#include "ui/kit/WidgetSync.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>

void ScrollReveal::reveal(QWidget *widget)
{
    // The widget's place is known only after the layout has taken in its new size and text.
    QTimer::singleShot(0, widget, [widget] {
        for (QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(above)) {
                if (widget->isVisible())
                    area->ensureWidgetVisible(widget);
                return;
            }
        }
    });
}

void ScrollReveal::showProblem(QLabel *line, const std::optional<QString> &text)
{
    const bool news = text && (line->isHidden() || line->text() != *text);
    WidgetSync::setText(line, text.value_or(QString()));
    WidgetSync::setVisible(line, text.has_value());
    if (news)
        reveal(line);
}
