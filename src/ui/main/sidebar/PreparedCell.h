#pragma once

#include "ui/main/transcript/TranscriptCell.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QStaticText>
#include <QTextLayout>

#include <memory>

// A transcript cell laid out for one column width, ready to draw again and again without
// shaping its text anew. Rectangles are relative to the cell's top-left corner.
class PreparedCell {
public:
    struct Fonts {
        QFont body;
        QFont caption;
        QFont captionBold;
    };

    PreparedCell(const TranscriptCell &cell, int width, const Fonts &fonts);

    int height() const { return m_height; }
    const QList<QRect> &marks() const { return m_marks; }
    QRect marksRow() const { return m_marksRow; }
    QRect body() const { return m_body; }
    QRect note() const { return m_note; }

    // The tooltip (plain text) at a point relative to the cell; empty where there is none.
    QString toolTipAt(const TranscriptCell &cell, const QPoint &point) const;
    void draw(QPainter *painter, const TranscriptCell &cell, const QPoint &origin, const Fonts &fonts) const;

    // A cheap guess of the height of a cell at a width, from the length of its texts.
    static int estimateHeight(const TranscriptCell &cell, int width, const Fonts &fonts);

private:
    QList<QStaticText> m_markTexts;
    QList<QRect> m_marks;
    QRect m_marksRow;
    std::unique_ptr<QTextLayout> m_bodyText;
    QRect m_body;
    std::unique_ptr<QTextLayout> m_noteText;
    QRect m_note;
    int m_height = 0;
};
