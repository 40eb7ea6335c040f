#pragma once

#include "engine/Chunk.h"
#include "ui/main/transcript/TranscriptCell.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The transcript as a table: one row per line (identified by its seq, in the order given: newest
// first), column 0 the heard text, then one column per target language. New lines are inserted,
// changed lines updated in place and lines that left removed, so selections, open text editors
// and the scroll position stay with their lines; the table is never reset.
class TranscriptModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Header roles beside DisplayRole (the title).
    enum Role { DetailRole = Qt::UserRole + 1, LagRole, SeqRole };

    explicit TranscriptModel(QObject *parent = nullptr);

    // Brings the table to these lines, columns and header delays. The lines are compared only
    // when they are not the very list given last time (a list changes by being copied); true
    // when they were.
    bool setLines(const QList<Chunk> &chunks, const QStringList &targets, const QMap<QString, double> &behind);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const TranscriptCell &cell(int row, int column) const { return m_rows[row].cells[column]; }
    qint64 seq(int row) const { return m_rows[row].chunk.seq; }
    // Changes whenever what the cell shows changes.
    quint64 revision(int row, int column) const { return m_rows[row].revisions[column]; }
    // The row of a line, or -1.
    int rowOf(qint64 seq) const;
    const QStringList &targets() const { return m_targets; }

    // A row's height as the view last sized it: for which column width, and whether it was
    // measured or only estimated. When the line changes, its last height stays as the estimate
    // until the row is measured again.
    struct RowHeight {
        int width = -1;
        int height = 0;
        bool exact = false;
    };
    const RowHeight &rowHeight(int row) const { return m_rows[row].height; }
    void setRowHeight(int row, const RowHeight &height) { m_rows[row].height = height; }

    // A column header's parts: title, detail and the delay behind the speaker (empty: none).
    struct Header {
        QString title;
        QString detail;
        QString lag;
    };
    Header header(int column) const;

Q_SIGNALS:
    // A column's delay behind the speaker changed. Announced apart from headerDataChanged, which
    // a table view answers by laying out and repainting every row.
    void lagChanged(int column);

private:
    struct Row {
        Chunk chunk;
        QList<TranscriptCell> cells;
        QList<quint64> revisions; // one per cell
        RowHeight height;
    };

    void showTargets(const QStringList &targets);
    void showBehind(const QMap<QString, double> &behind);
    void showChunks(const QList<Chunk> &chunks);
    Row row(const Chunk &chunk);
    // Shows these cells in the row, bumping the revision of each that changed.
    void showCells(int row, QList<TranscriptCell> &&cells);
    QList<quint64> newRevisions(qsizetype count);

    QList<Row> m_rows;
    QList<Chunk> m_lines; // the list last given
    QStringList m_targets;
    QStringList m_lags; // one per target
    quint64 m_revisions = 0;
};
