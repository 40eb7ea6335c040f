#pragma once

#include "engine/Chunk.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QTableView>

class TranscriptDelegate;
class TranscriptHeader;
class TranscriptModel;

// The transcript grid: the heard column and one column per target language, all of one width,
// one row per line, newest first. A few columns share the width; many scroll sideways. Only the
// rows in view are drawn; a changed line redraws in place. Cells can be selected and copied.
class TranscriptColumns final : public QTableView {
    Q_OBJECT
public:
    explicit TranscriptColumns(QWidget *parent = nullptr);

    // Shows these lines (newest first) in the target columns, with each column's delay behind the
    // speaker. True when the lines were another list than last time.
    bool setLines(const QList<Chunk> &chunks, const QStringList &targets, const QMap<QString, double> &behind);

    TranscriptModel *transcript() const { return m_model; }
    TranscriptHeader *header() const { return m_header; }
    TranscriptDelegate *delegate() const { return m_delegate; }
    // The width every column has now.
    int cellWidth() const { return m_cellWidth; }
    // The selected cells' texts: cells of a row joined by tabs, rows by line breaks, top to bottom.
    QString selectedText() const;

    // The width of each of `columns` columns in `available` width: a share of it, at least 200.
    static int widthFor(int available, int columns);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void fitColumns();
    // Sizes the rows: estimated heights for new lines (all of them after a change of width or
    // columns), measured ones for the lines in view.
    void measureRows();
    void followRowChanges();
    void copySelection() const;

    TranscriptModel *m_model;
    TranscriptDelegate *m_delegate;
    TranscriptHeader *m_header;
    int m_cellWidth = 200;
    bool m_sizing = false;
    // The rows to estimate again: these, or all of them after a change of width or columns.
    QList<int> m_unsized;
    bool m_allUnsized = true;
};
