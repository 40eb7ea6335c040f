#pragma once

#include "ui/main/TranscriptCell.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QStyledItemDelegate>

// Draws the transcript's cells and answers their tooltips part by part. Double-clicking a cell
// opens its text in a read-only field in which the operator can select part of it and copy it.
class TranscriptDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Where the parts of a cell lie inside the cell's rectangle.
    struct Geometry {
        QList<QRect> marks;
        QRect marksRow;
        QRect body;
        QRect note;
        int height = 0;
    };

    explicit TranscriptDelegate(QObject *parent = nullptr);

    Geometry geometry(const TranscriptCell &cell, const QRect &rect) const;
    // The height the cell needs at this width.
    int height(const TranscriptCell &cell, int width) const;
    // The tooltip (plain text) at a point of a cell; empty where there is none.
    static QString toolTipAt(const TranscriptCell &cell, const Geometry &geometry, const QPoint &point);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QFont &partFont(const CellPart &part) const;

    QFont m_body;
    QFont m_caption;
    QFont m_captionBold;
};
