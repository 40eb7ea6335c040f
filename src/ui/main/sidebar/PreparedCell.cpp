/*
 * Measures a transcript cell once for a given width and keeps the results for drawing. The
 * constructor stacks a row of marks, the body and an optional note from top to bottom, storing a
 * rectangle and a prepared text for each. draw() and toolTipAt() take the cell again for its
 * colours and tooltips, so they need the same cell the layout was made from. estimateHeight()
 * follows the same stacking without laying out text.
 */
#include "ui/main/sidebar/PreparedCell.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {
const int insetX = 12;
const int insetY = 8;
const int spacing = 4;
const int markSpacing = 6;

// Lays the text out in lines no wider than width; long words break where they must.
std::unique_ptr<QTextLayout> layOut(const QString &text, const QFont &font, int width)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    // Qt normally drops the shaped text after endLayout(); the cache keeps it, so repeated draws
    // need not shape it again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// The width left between the side insets: 200 gives 176. A column of 24 or less gives 1, so the
// layout never gets a zero or negative width.
int textWidth(int width)
{
    return std::max(1, width - 2 * insetX);
}
}

// The running y ends as the cell's height. With marks 14 high, a body of 40 and a note of 14, the
// body starts at 8 + 14 + 4 = 26, the note at 70, and the height is 84 + 8 = 92. Marks stay on one
// line and are not wrapped to the width.
PreparedCell::PreparedCell(const TranscriptCell &cell, int width, const Fonts &fonts)
{
    const int inner = textWidth(width);
    int y = insetY;
    if (!cell.marks.isEmpty()) {
        const int lineHeight = QFontMetrics(fonts.caption).height();
        int x = insetX;
        for (const CellPart &mark : cell.marks) {
            const QFont &font = mark.bold ? fonts.captionBold : fonts.caption;
            const int advance = QFontMetrics(font).horizontalAdvance(mark.text);
            QStaticText text(mark.text);
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font);
            m_markTexts << text;
            m_marks << QRect(x, y, advance, lineHeight);
            x += advance + markSpacing;
        }
        // x has moved one gap past the last mark, so that gap comes off. Marks 30 and 20 wide
        // leave x at 74, and the row is 74 - 6 - 12 = 56 wide.
        m_marksRow = QRect(insetX, y, x - markSpacing - insetX, lineHeight);
        y += lineHeight + spacing;
    }
    m_bodyText = layOut(cell.body.text, fonts.body, inner);
    // Rounded up, so that a fraction of a pixel does not cut into what follows.
    m_body = QRect(insetX, y, inner, int(std::ceil(m_bodyText->boundingRect().height())));
    y += m_body.height();
    if (cell.note) {
        y += spacing;
        m_noteText = layOut(cell.note->text, fonts.caption, inner);
        m_note = QRect(insetX, y, inner, int(std::ceil(m_noteText->boundingRect().height())));
        y += m_note.height();
    }
    m_height = y + insetY;
}

// A mark's own tooltip wins. A mark without one, and the gaps between marks, fall back to the
// tooltip of the row.
QString PreparedCell::toolTipAt(const TranscriptCell &cell, const QPoint &point) const
{
    for (int i = 0; i < m_marks.size() && i < cell.marks.size(); ++i) {
        if (m_marks[i].contains(point) && !cell.marks[i].toolTip.isEmpty())
            return cell.marks[i].toolTip;
    }
    if (m_marksRow.contains(point))
        return cell.marksToolTip;
    return QString();
}

// Colours are looked up on each draw, so a change of colour needs no new layout. The fonts matter
// only for the marks; the body and note carry theirs in their layouts.
void PreparedCell::draw(QPainter *painter, const TranscriptCell &cell, const QPoint &origin, const Fonts &fonts) const
{
    for (int i = 0; i < m_marks.size() && i < cell.marks.size(); ++i) {
        const CellPart &mark = cell.marks[i];
        painter->setFont(mark.bold ? fonts.captionBold : fonts.caption);
        painter->setPen(ColorRoles::color(mark.role));
        painter->drawStaticText(origin + m_marks[i].topLeft(), m_markTexts[i]);
    }
    painter->setPen(ColorRoles::color(cell.body.role));
    m_bodyText->draw(painter, origin + m_body.topLeft());
    if (m_noteText && cell.note) {
        painter->setPen(ColorRoles::color(cell.note->role));
        m_noteText->draw(painter, origin + m_note.topLeft());
    }
}

int PreparedCell::estimateHeight(const TranscriptCell &cell, int width, const Fonts &fonts)
{
    const int inner = textWidth(width);
    const auto lines = [inner](const QString &text, const QFont &font) {
        const QFontMetrics metrics(font);
        // With 176 px and characters averaging 8 px, 22 fit on a line, and 45 characters round up
        // to (45 + 21) / 22 = 3 lines. Both maxima guard against a zero divisor, and an empty text
        // still counts as one line.
        const qsizetype perLine = std::max<qsizetype>(1, inner / std::max(1, metrics.averageCharWidth()));
        return std::max<qsizetype>(1, (text.size() + perLine - 1) / perLine) * metrics.lineSpacing();
    };
    int height = 2 * insetY + int(lines(cell.body.text, fonts.body));
    if (!cell.marks.isEmpty())
        height += QFontMetrics(fonts.caption).height() + spacing;
    if (cell.note)
        height += spacing + int(lines(cell.note->text, fonts.caption));
    return height;
}
