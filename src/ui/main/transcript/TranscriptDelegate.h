#pragma once

#include "ui/main/sidebar/PreparedCell.h"

#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include <memory>

class TranscriptModel;

// Draws the transcript's cells and answers their tooltips part by part. Each cell is laid out
// once per version of its content and column width, and only while its line is in or near view.
// Double-clicking a cell opens its text in a read-only field in which the operator can select
// part of it and copy it.
class TranscriptDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TranscriptDelegate(QObject *parent = nullptr);

    // The cell laid out for this width, from the cache when it has not changed since.
    const PreparedCell &prepared(const TranscriptModel &model, int row, int column, int width) const;
    int estimateHeight(const TranscriptCell &cell, int width) const;
    // Drops the layouts of lines other than these.
    void keepOnly(const QSet<qint64> &seqs);
    qsizetype cachedCells() const { return m_cache.size(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Key {
        qint64 seq;
        int column;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.seq, key.column); }
    struct Entry {
        quint64 revision;
        int width;
        std::shared_ptr<const PreparedCell> cell;
    };

    PreparedCell::Fonts m_fonts;
    mutable QHash<Key, Entry> m_cache;
};
