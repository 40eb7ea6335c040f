#include "ui/kit/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace {
QAbstractScrollArea *scrollAreaAround(QWidget *control)
{
    for (QWidget *above = control->parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(above))
            return area;
    }
    return nullptr;
}

// Qt hands a wheel turn to the widget under the pointer first; a combo box or slider then
// changes its value even when the operator only meant to scroll past it.
class Filter final : public QObject {
public:
    explicit Filter(QWidget *control)
        : QObject(control)
        , m_control(control)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_control || event->type() != QEvent::Wheel || m_control->hasFocus())
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (QAbstractScrollArea *area = scrollAreaAround(m_control)) {
            QWidget *viewport = area->viewport();
            QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                               wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                               wheel->source());
            QCoreApplication::sendEvent(viewport, &passed);
        }
        wheel->accept();
        return true;
    }

private:
    QWidget *m_control;
};
}

void WheelGuard::apply(QWidget *control)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new Filter(control));
}
