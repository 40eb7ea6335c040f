/*
 * Shows the transcript as a table whose row heights are worked out lazily. setLines() hands the
 * data to the model, then fitColumns() settles one width for all columns and measureRows() sets
 * the heights: estimates for rows not sized at that width, exact ones near the view. Model signals
 * record in m_unsized and m_allUnsized which rows need an estimate; resizing, showing and
 * scrolling run the measuring again. A stored height counts only for the width it was made for,
 * which is compared with m_cellWidth.
 */
#include "ui/main/transcript/TranscriptColumns.h"

#include "ui/kit/FocusRing.h"
#include "ui/main/transcript/TranscriptDelegate.h"
#include "ui/main/transcript/TranscriptHeader.h"
#include "ui/main/transcript/TranscriptModel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
const int minimumColumn = 200;
// Lines beyond the view that are measured exactly, and whose layouts are kept.
const int measureMargin = 2;
// Has to be no smaller than measureMargin, or layouts made while measuring would be dropped at the
// end of the same call.
const int keepMargin = 12;
}

TranscriptColumns::TranscriptColumns(QWidget *parent)
    : QTableView(parent)
    , m_model(new TranscriptModel(this))
    , m_delegate(new TranscriptDelegate(this))
    , m_header(new TranscriptHeader(this))
{
    setObjectName(QStringLiteral("transcriptColumns"));
    setAccessibleName(QStringLiteral("Transcript"));
    FocusRing::frame(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoScroll(false);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(40);
    // Scrolling brings rows into view that may so far have only an estimated height.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TranscriptColumns::measureRows);
    followRowChanges();
    connect(m_model, &TranscriptModel::lagChanged, m_header,
            [this](int column) { m_header->headerDataChanged(Qt::Horizontal, column, column); });
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
}

// One pixel is held back and the share rounded down, so the columns fit the width until the
// minimum takes over: 1001 for 4 columns gives 250, while 701 gives 175 and so 200. Returning
// early for no columns avoids a division by zero.
int TranscriptColumns::widthFor(int available, int columns)
{
    if (columns < 1)
        return minimumColumn;
    return std::max(int(std::floor(double(available - 1) / columns)), minimumColumn);
}

// m_unsized holds row numbers, which must be renumbered as rows come and go. With {3, 7} noted,
// inserting rows 5 to 6 shifts 7 to 9 and then adds 5 and 6. The shift comes first, or it would
// move the new rows as well.
void TranscriptColumns::followRowChanges()
{
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int &row : m_unsized) {
            if (row >= first)
                row += last - first + 1;
        }
        for (int row = first; row <= last; ++row)
            m_unsized << row;
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        // Removed rows are dropped before the rest move up: taking rows 2 to 3 out of {1, 3, 6}
        // leaves {1, 4}.
        m_unsized.removeIf([first, last](int row) { return row >= first && row <= last; });
        for (int &row : m_unsized) {
            if (row > last)
                row -= last - first + 1;
        }
    });
    const auto all = [this] { m_allUnsized = true; };
    connect(m_model, &QAbstractItemModel::rowsMoved, this, all);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, all);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, all);
    connect(m_model, &QAbstractItemModel::modelReset, this, all);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, all);
}

bool TranscriptColumns::setLines(const QList<Chunk> &chunks, const QStringList &targets, const QMap<QString, double> &behind)
{
    const bool changed = m_model->setLines(chunks, targets, behind);
    // Columns of new languages come in at the header's default width.
    fitColumns();
    measureRows();
    return changed;
}

void TranscriptColumns::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
    measureRows();
}

void TranscriptColumns::showEvent(QShowEvent *event)
{
    // measureRows() skips exact measuring while the table is hidden, so it is made up for here.
    QTableView::showEvent(event);
    measureRows();
}

void TranscriptColumns::fitColumns()
{
    // The width left beside a vertical scroll bar, whether or not it shows, so that the bar
    // coming and going does not change the columns.
    const int available = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    const int width = widthFor(available, m_model->columnCount());
    // Text wraps differently at a new width, so every stored height is out of date. The loop below
    // runs even for an unchanged width, because new columns arrive with the header's default.
    if (width != m_cellWidth) {
        m_cellWidth = width;
        m_allUnsized = true;
    }
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_header->sectionSize(column) != m_cellWidth)
            m_header->resizeSection(column, m_cellWidth);
    }
}

void TranscriptColumns::measureRows()
{
    // Resizing rows and moving the scroll bar can emit valueChanged, which is connected to this
    // method; the flag stops it from entering itself. The rollback restores the flag on the early
    // return too.
    if (m_sizing)
        return;
    const QScopedValueRollback sizing(m_sizing, true);
    QHeaderView *rows = verticalHeader();
    const int count = m_model->rowCount();
    const int columns = m_model->columnCount();

    // Lines not sized for this width get a height estimated from their texts.
    const auto estimate = [&](int row) {
        // A height stored for the current width, exact or estimated, is reused; any other is
        // replaced by the tallest cell's estimate and marked inexact.
        TranscriptModel::RowHeight height = m_model->rowHeight(row);
        if (height.width != m_cellWidth) {
            height = {m_cellWidth, 0, false};
            for (int column = 0; column < columns; ++column)
                height.height = std::max(height.height, m_delegate->estimateHeight(m_model->cell(row, column), m_cellWidth));
            m_model->setRowHeight(row, height);
        }
        if (rows->sectionSize(row) != height.height)
            rows->resizeSection(row, height.height);
    };
    if (m_allUnsized) {
        for (int row = 0; row < count; ++row)
            estimate(row);
    } else {
        for (int row : std::as_const(m_unsized)) {
            if (row < count)
                estimate(row);
        }
    }
    m_allUnsized = false;
    m_unsized.clear();
    // Lines are measured only once they can be seen.
    if (count == 0 || !isVisible() || viewport()->height() <= 0)
        return;

    // The lines in view, and a few around them, are measured exactly. The first line in view
    // keeps its place on the screen while lines above it change height.
    const auto inView = [&] {
        // rowAt() gives -1 where there is no row, as below the last line of a short transcript;
        // the range then falls back to the first or last row.
        const int first = rowAt(0);
        const int last = rowAt(viewport()->height() - 1);
        return std::pair(first < 0 ? 0 : first, last < 0 ? count - 1 : last);
    };
    // Rows that turn out shorter than estimated let unmeasured ones into view, so the check
    // repeats until a pass changes no height, at most four times.
    for (int pass = 0; pass < 4; ++pass) {
        const auto [first, last] = inView();
        const int anchor = first;
        const int anchorTop = rowViewportPosition(anchor);
        bool resized = false;
        for (int row = std::max(0, first - measureMargin); row <= std::min(count - 1, last + measureMargin); ++row) {
            if (m_model->rowHeight(row).exact)
                continue;
            int tallest = 0;
            for (int column = 0; column < columns; ++column)
                tallest = std::max(tallest, m_delegate->prepared(*m_model, row, column, m_cellWidth).height());
            m_model->setRowHeight(row, {m_cellWidth, tallest, true});
            if (rows->sectionSize(row) != tallest) {
                rows->resizeSection(row, tallest);
                resized = true;
            }
        }
        if (!resized)
            break;
        // If rows above the anchor grew by 24 in total, it sits 24 lower and the bar moves on by
        // 24; at the very top the bar stays put. updateGeometries() brings the bar's range up to
        // date first, since setValue() is limited to that range.
        const int shift = rowViewportPosition(anchor) - anchorTop;
        if (shift != 0 && verticalScrollBar()->value() > 0) {
            updateGeometries();
            verticalScrollBar()->setValue(verticalScrollBar()->value() + shift);
        }
    }

    // Layouts are kept only for the lines near the view.
    const auto [first, last] = inView();
    // Collected by seq, as row numbers shift when lines are inserted or removed.
    QSet<qint64> near;
    for (int row = std::max(0, first - keepMargin); row <= std::min(count - 1, last + keepMargin); ++row)
        near.insert(m_model->seq(row));
    m_delegate->keepOnly(near);
}

QString TranscriptColumns::selectedText() const
{
    QModelIndexList cells = selectionModel()->selectedIndexes();
    // selectedIndexes() promises no order, and the text has to come out row by row, left to right.
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int row = -1;
    for (const QModelIndex &cell : std::as_const(cells)) {
        // A tab parts cells of one row and a newline parts rows. Unselected rows and columns in
        // between leave no gap, and only the body is taken, without marks or note.
        if (row >= 0)
            text += cell.row() == row ? QLatin1Char('\t') : QLatin1Char('\n');
        row = cell.row();
        text += m_model->cell(cell.row(), cell.column()).body.text;
    }
    return text;
}

void TranscriptColumns::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TranscriptColumns::keyPressEvent(QKeyEvent *event)
{
    // Handled before the base class, whose own copying takes just the current cell.
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TranscriptColumns::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("Copy"), this, &TranscriptColumns::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    menu.exec(event->globalPos());
}
