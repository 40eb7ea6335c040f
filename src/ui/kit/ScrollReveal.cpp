#include "ui/kit/ScrollReveal.h"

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
