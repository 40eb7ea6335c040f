#pragma once

#include "engine/Chunk.h"
#include "ui/main/TranscriptCell.h"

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

    // Brings the table to these lines, columns and header delays.
    void setLines(const QList<Chunk> &chunks, const QStringList &targets, const QMap<QString, double> &behind);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const TranscriptCell &cell(int row, int column) const { return m_rows[row].cells[column]; }
    qint64 seq(int row) const { return m_rows[row].chunk.seq; }
    // The row of a line, or -1.
    int rowOf(qint64 seq) const;
    const QStringList &targets() const { return m_targets; }

    // Row heights are measured by the view for one column width and kept until the line changes.
    std::optional<int> measuredHeight(int row, int columnWidth) const;
    void setMeasuredHeight(int row, int columnWidth, int height);

    // A column header's parts: title, detail and the delay behind the speaker (empty: none).
    struct Header {
        QString title;
        QString detail;
        QString lag;
    };
    Header header(int column) const;

private:
    struct Row {
        Chunk chunk;
        QList<TranscriptCell> cells;
        int measuredFor = -1;
        int height = 0;
    };

    void showTargets(const QStringList &targets);
    void showBehind(const QMap<QString, double> &behind);
    void showChunks(const QList<Chunk> &chunks);
    Row row(const Chunk &chunk) const;

    QList<Row> m_rows;
    QStringList m_targets;
    QStringList m_lags; // one per target
};
