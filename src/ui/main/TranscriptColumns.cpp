/*
 * Shows the transcript as a table of equally wide columns whose row heights are measured here.
 * setLines() fills the model, fitColumns() derives the shared m_cellWidth, and measureRows() looks
 * up or computes each row's height for that width, so it has to run after fitColumns(). A resize
 * repeats the last two steps. The copy key and the context menu both put selectedText() on the
 * clipboard.
 */
#include "ui/main/TranscriptColumns.h"

#include "ui/main/TranscriptDelegate.h"
#include "ui/main/TranscriptHeader.h"
#include "ui/main/TranscriptModel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
const int minimumColumn = 200;
}

TranscriptColumns::TranscriptColumns(QWidget *parent)
    : QTableView(parent)
    , m_model(new TranscriptModel(this))
    , m_delegate(new TranscriptDelegate(this))
    , m_header(new TranscriptHeader(this))
{
    setObjectName(QStringLiteral("transcriptColumns"));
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
    // The delegate's editor is a read-only label: a double click opens text to select, not to
    // change.
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoScroll(false);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    // Neither the user nor Qt's own sizing changes a row; measureRows() sets the heights.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(40);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
}

int TranscriptColumns::widthFor(int available, int columns)
{
    // Also keeps the division below from dividing by zero.
    if (columns < 1)
        return minimumColumn;
    // One pixel is held back and the quotient rounded down, so the columns fit unless the minimum
    // takes over: 1000 for 3 columns gives 999 / 3 = 333 each, while 500 for 3 gives 166, raised
    // to 200, and the table scrolls sideways.
    return std::max(int(std::floor(double(available - 1) / columns)), minimumColumn);
}

void TranscriptColumns::setLines(const QList<Chunk> &chunks, const QStringList &targets,
    const QMap<QString, double> &behind)
{
    const int columns = m_model->columnCount();
    m_model->setLines(chunks, targets, behind);
    // The width depends on the number of columns and not on their text, so new lines alone leave
    // it as it is.
    if (m_model->columnCount() != columns)
        fitColumns();
    measureRows();
}

void TranscriptColumns::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
    measureRows();
}

void TranscriptColumns::fitColumns()
{
    // The width left beside a vertical scroll bar, whether or not it shows, so that the bar
    // coming and going does not change the columns.
    const int available = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    m_cellWidth = widthFor(available, m_model->columnCount());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_header->sectionSize(column) != m_cellWidth)
            m_header->resizeSection(column, m_cellWidth);
    }
}

void TranscriptColumns::measureRows()
{
    QHeaderView *rows = verticalHeader();
    const int columns = m_model->columnCount();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Empty when the model holds no height for this row at this width; only then are the row's
        // cells laid out, which is the costly part.
        std::optional<int> height = m_model->measuredHeight(row, m_cellWidth);
        if (!height) {
            int tallest = 0;
            for (int column = 0; column < columns; ++column)
                tallest = std::max(tallest, m_delegate->height(m_model->cell(row, column), m_cellWidth));
            m_model->setMeasuredHeight(row, m_cellWidth, tallest);
            height = tallest;
        }
        if (rows->sectionSize(row) != *height)
            rows->resizeSection(row, *height);
    }
}

QString TranscriptColumns::selectedText() const
{
    QModelIndexList cells = selectionModel()->selectedIndexes();
    // The selection model gives the cells in no promised order; the text needs them row by row,
    // left to right.
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int row = -1;
    for (const QModelIndex &cell : std::as_const(cells)) {
        // A row of -1 means nothing is written yet, so no separator comes first. Cells a and b of
        // row 0 and c of row 2 give a, tab, b, newline, c: unselected rows and columns leave no
        // gap.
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
    // With nothing to copy the clipboard keeps what it has.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TranscriptColumns::keyPressEvent(QKeyEvent *event)
{
    // Taken before the base class sees it, which would copy the current cell alone.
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
    // The action lives only as long as this menu; with the menu closed, keyPressEvent() answers
    // the key.
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    menu.exec(event->globalPos());
}
