/*
 * Arranges items in centred rows of equal cells, as a Qt layout whose height depends on its width.
 * A width goes through columns, which picks the column count and cell width, and then through
 * rowHeights, which measures the items at that cell width. The size queries and setGeometry share
 * these two steps, so the height asked for fits the rows that are placed. Items that report
 * themselves empty, such as hidden widgets, take no cell.
 */
#include "ui/kit/CenteredGrid.h"

#include <QWidget>

#include <cmath>

CenteredGrid::CenteredGrid(double minWidth, double spacing, QWidget *parent)
    : QLayout(parent)
    , m_minWidth(minWidth)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

CenteredGrid::~CenteredGrid()
{
    // The layout owns its items and the base class does not delete them. takeAt gives null once
    // the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

double CenteredGrid::naturalWidth() const
{
    return 3 * m_minWidth + 2 * m_spacing;
}

CenteredGrid::Columns CenteredGrid::columns(double width) const
{
    if (!std::isfinite(width))
        width = naturalWidth();
    // n cells need n * minWidth + (n - 1) * spacing; one more spacing on the width makes that a
    // plain division. With minWidth 200 and spacing 10, a width of 630 gives 640 / 210 = 3.05, so
    // 3 columns of (630 - 20) / 3 = 203.33.
    const double fitting = std::trunc((width + m_spacing) / (m_minWidth + m_spacing));
    // The upper bound keeps the conversion to int in range for huge widths. Below two fitting
    // cells, even for a negative width, there is still one column, so the division by count holds.
    const int count = fitting >= 2 ? int(std::min(fitting, 100000.0)) : 1;
    const double cell = (width - m_spacing * (count - 1)) / count;
    // Only a single column can need the minimum: a width of 150 with minWidth 200 yields a cell of
    // 200, wider than the space.
    return {count, std::max(cell, m_minWidth)};
}

QList<QLayoutItem *> CenteredGrid::shownItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

QList<int> CenteredGrid::rowHeights(int columns, double cell) const
{
    const QList<QLayoutItem *> items = shownItems();
    QList<int> heights;
    const int cellWidth = int(std::lround(cell));
    for (int first = 0; first < items.size(); first += columns) {
        int tallest = 0;
        // The last row may be short: 8 items in 3 columns are measured as rows of 3, 3 and 2.
        for (int i = first; i < std::min<qsizetype>(first + columns, items.size()); ++i) {
            const QLayoutItem *item = items.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(cellWidth) : item->sizeHint().height();
            tallest = std::max(tallest, h);
        }
        heights.append(tallest);
    }
    return heights;
}

int CenteredGrid::contentHeight(double width) const
{
    const Columns c = columns(width);
    const QList<int> heights = rowHeights(c.count, c.cell);
    // Without rows the line below would count minus one spacing.
    if (heights.isEmpty())
        return 0;
    double total = m_spacing * (heights.size() - 1);
    for (int h : heights)
        total += h;
    return int(std::ceil(total));
}

void CenteredGrid::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int CenteredGrid::count() const
{
    return int(m_items.size());
}

QLayoutItem *CenteredGrid::itemAt(int index) const
{
    // Qt walks a layout until itemAt gives null, so an index out of range must yield null, as
    // value does.
    return m_items.value(index);
}

QLayoutItem *CenteredGrid::takeAt(int index)
{
    // QList's takeAt needs a valid index, while a layout's must answer null for a bad one. The
    // caller owns the item it gets.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations CenteredGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

bool CenteredGrid::hasHeightForWidth() const
{
    return true;
}

int CenteredGrid::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return contentHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize CenteredGrid::sizeHint() const
{
    const QMargins m = contentsMargins();
    const double width = naturalWidth();
    return QSize(int(std::ceil(width)) + m.left() + m.right(), contentHeight(width) + m.top() + m.bottom());
}

QSize CenteredGrid::minimumSize() const
{
    // Any width is accepted: cells overflow a space narrower than one cell.
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

void CenteredGrid::place(QLayoutItem *item, const QRect &cell)
{
    // A widget is placed directly: a widget item would push a cell that overflows the left edge
    // back inside, and the overflow is meant to be equal on both sides.
    const QRect rect(cell.topLeft(), cell.size().boundedTo(item->maximumSize()));
    if (QWidget *widget = item->widget())
        widget->setGeometry(rect);
    else
        item->setGeometry(rect);
}

void CenteredGrid::setGeometry(const QRect &rect)
{
    // Must come first: the base stores the rectangle that contentsRect then reads back without the
    // margins.
    QLayout::setGeometry(rect);
    const QRect bounds = contentsRect();
    const Columns c = columns(bounds.width());
    const QList<QLayoutItem *> items = shownItems();
    const QList<int> heights = rowHeights(c.count, c.cell);
    double y = bounds.top();
    for (int row = 0; row < heights.size(); ++row) {
        const int first = row * c.count;
        const int k = int(std::min<qsizetype>(c.count, items.size() - first));
        const double rowWidth = k * c.cell + (k - 1) * m_spacing;
        // At width 630 with cells of 203.33, a last row of two is 416.67 wide and starts 106.67
        // in. If the row is wider than the space the offset is negative: a cell of 200 in 150
        // starts at -25 and ends 25 past the right edge.
        double x = bounds.left() + (bounds.width() - rowWidth) / 2;
        for (int i = first; i < first + k; ++i) {
            // Both edges are rounded, so equal cells stay equal within a pixel and gaps never drift.
            const int left = int(std::lround(x));
            const int right = int(std::lround(x + c.cell));
            place(items.at(i), QRect(left, int(std::lround(y)), right - left, heights.at(row)));
            x += c.cell + m_spacing;
        }
        y += heights.at(row) + m_spacing;
    }
}
