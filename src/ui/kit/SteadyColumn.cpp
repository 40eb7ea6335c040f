/*
 * Stacks child widgets vertically without a QLayout: QWidgetItemV2 wrappers supply each widget's
 * sizes and receive its geometry. Insertions and removals only post a LayoutRequest; event()
 * answers it with settle(), as it does a show, and resizeEvent() does the same. settle() reports a
 * changed height upwards, then place() positions the widgets. heightForWidth() and place() must
 * skip and measure items alike, or the reported height would not fit what is placed.
 */
#include "ui/kit/SteadyColumn.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QWidgetItemV2>

#include <algorithm>

namespace {
// The widget's height at that width, kept by the item within its minimum and maximum.
int heightAt(const QWidgetItemV2 &item, int width)
{
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}
}

SteadyColumn::SteadyColumn(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Defined here because deleting the items needs the complete QWidgetItemV2 type, which the header
// only declares.
SteadyColumn::~SteadyColumn() = default;

void SteadyColumn::addWidget(QWidget *widget)
{
    insertWidget(int(m_items.size()), widget);
}

void SteadyColumn::insertWidget(int index, QWidget *widget)
{
    // Taking the widget out first keeps it from being held twice. The index then counts the
    // remaining widgets: moving A in [A, B, C] to index 2 gives [B, C, A].
    forget(widget);
    // Must be read before setParent(), which itself changes the widget's hidden state.
    const bool hiddenOnPurpose = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (widget->parentWidget() != this)
        widget->setParent(this);
    index = std::clamp(index, 0, int(m_items.size()));
    m_items.insert(m_items.begin() + index, std::make_unique<QWidgetItemV2>(widget));
    if (!hiddenOnPurpose && isVisible())
        widget->show();
    // Posted rather than sent, so that several insertions in a row are settled together once
    // control returns to the event loop.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void SteadyColumn::forget(const QObject *child)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [child](const auto &item) {
        return static_cast<const QObject *>(item->widget()) == child;
    });
    if (found == m_items.end())
        return;
    m_items.erase(found);
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

int SteadyColumn::indexOf(const QWidget *widget) const
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [widget](const auto &item) { return item->widget() == widget; });
    return found == m_items.end() ? -1 : int(found - m_items.begin());
}

int SteadyColumn::heightForWidth(int width) const
{
    int height = 0;
    bool first = true;
    for (const auto &item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing goes only between widgets that take room: heights 20 and 30 with spacing 8 give
        // 58, and a hidden widget between them adds nothing.
        height += heightAt(*item, width) + (first ? 0 : m_spacing);
        first = false;
    }
    return height;
}

QSize SteadyColumn::sizeHint() const
{
    int width = 0;
    for (const auto &item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    }
    return {width, heightForWidth(width)};
}

QSize SteadyColumn::minimumSizeHint() const
{
    int width = 0;
    for (const auto &item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    return {width, 0};
}

bool SteadyColumn::event(QEvent *event)
{
    switch (event->type()) {
    // Qt also posts this to a visible parent without a layout when a child's size hint changes, so
    // a new label text arrives here too.
    case QEvent::LayoutRequest:
        settle();
        return true;
    case QEvent::Show:
        // Changes that came while the column was hidden asked nothing of it.
        settle();
        break;
    case QEvent::ChildRemoved:
        forget(static_cast<QChildEvent *>(event)->child());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void SteadyColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At a new width the layouts above may have used a height kept from an earlier one.
    settle();
}

void SteadyColumn::settle()
{
    // If the layouts above answer with another size, resizeEvent() comes back here; once the
    // heights match, nothing more is asked.
    if (heightForWidth(width()) != height())
        updateGeometry();
    place();
}

void SteadyColumn::place()
{
    int top = 0;
    for (const auto &item : m_items) {
        if (item->isEmpty())
            continue;
        const int height = heightAt(*item, width());
        item->setGeometry(QRect(0, top, width(), height));
        top += height + m_spacing;
    }
}
