#include "ui/kit/ReadingOrder.h"

#include <QWidget>

#include <algorithm>

namespace {
// A window's shown children in reading order: grouped into rows (widgets whose heights overlap
// stand in one row; a row reaches down to its lowest widget), rows from the top, and within a
// row from the left, then from the top.
QList<QWidget *> readingChildren(const QWidget *parent)
{
    QList<QWidget *> shown;
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isWindow() && !widget->isHidden())
            shown.append(widget);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    QList<QWidget *> ordered;
    qsizetype rowStart = 0;
    int rowBottom = 0;
    const auto closeRow = [&](qsizetype end) {
        std::stable_sort(ordered.begin() + rowStart, ordered.begin() + end, [](const QWidget *a, const QWidget *b) {
            const QRect ra = a->geometry();
            const QRect rb = b->geometry();
            return ra.left() != rb.left() ? ra.left() < rb.left() : ra.top() < rb.top();
        });
    };
    for (QWidget *widget : shown) {
        const QRect box = widget->geometry();
        if (!ordered.isEmpty() && box.top() >= rowBottom) {
            closeRow(ordered.size());
            rowStart = ordered.size();
        }
        if (rowStart == ordered.size())
            rowBottom = box.top() + std::max(box.height(), 1);
        else
            rowBottom = std::max(rowBottom, box.top() + std::max(box.height(), 1));
        ordered.append(widget);
    }
    closeRow(ordered.size());
    return ordered;
}

// Every shown widget of the window in reading order, each before its own content.
void collect(const QWidget *parent, QList<QWidget *> &into)
{
    for (QWidget *child : readingChildren(parent)) {
        into.append(child);
        collect(child, into);
    }
}
}

bool ReadingOrder::isStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() && !widget->focusProxy()
        && widget->width() > 0 && widget->height() > 0;
}

QList<QWidget *> ReadingOrder::stops(QWidget *window)
{
    QList<QWidget *> all;
    if (window->isVisible())
        collect(window, all);
    QList<QWidget *> found;
    for (QWidget *widget : std::as_const(all)) {
        if (isStop(widget))
            found.append(widget);
    }
    return found;
}

QWidget *ReadingOrder::next(QWidget *from, bool forward)
{
    QWidget *window = from->window();
    QList<QWidget *> all{window};
    collect(window, all);
    if (!forward)
        std::reverse(all.begin(), all.end());
    // A widget no longer shown stands at the place of the nearest one around it that is; the
    // window itself read backwards stands after its end.
    QWidget *place = from;
    while (place != window && !all.contains(place))
        place = place->parentWidget();
    qsizetype at = all.indexOf(place);
    if (!forward && place == window)
        at = all.size() - 1;
    for (qsizetype step = 1; step <= all.size(); ++step) {
        QWidget *candidate = all.at((at + step) % all.size());
        if (candidate != window && isStop(candidate))
            return candidate;
    }
    return nullptr;
}
