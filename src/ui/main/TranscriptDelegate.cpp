/*
 * Measures and paints a transcript cell, made of a line of marks, the wrapped body and an optional
 * note, and supplies its tool tips and a label for selecting its text. geometry() alone decides
 * where the parts go; row heights, painting, tool tips and the editor's place all come from it and
 * so agree. Measuring and drawing also share layOut(), so text breaks into the same lines in both.
 */
#include "ui/main/TranscriptDelegate.h"

#include "ui/main/TranscriptModel.h"
#include "ui/main/Typography.h"
#include "ui/main/WidgetSync.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace {
// In pixels: the margins at the sides and at top and bottom, the gap between stacked parts, and
// the gap between marks on one line.
const int insetX = 12;
const int insetY = 8;
const int spacing = 4;
const int markSpacing = 6;

// Lays the text out in lines no wider than width; long words break where they must.
void layOut(QTextLayout &layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the height is read
        // and the next line is created.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

int wrappedHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layOut(layout, width);
    // Rounded up, so that a fraction of a pixel does not cut the last line: 33.2 becomes 34.
    return int(std::ceil(layout.boundingRect().height()));
}

// Draws with the painter's current pen; callers set the colour first.
void drawWrapped(QPainter *painter, const QString &text, const QFont &font, const QRect &rect)
{
    QTextLayout layout(text, font);
    layOut(layout, rect.width());
    layout.draw(painter, rect.topLeft());
}

const TranscriptCell &cellOf(const QModelIndex &index)
{
    // The cast is unchecked: the index must belong to a TranscriptModel itself, not to a proxy
    // around one.
    const auto *model = static_cast<const TranscriptModel *>(index.model());
    return model->cell(index.row(), index.column());
}
}

TranscriptDelegate::TranscriptDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_body(Typography::font(TextStyle::Body))
    , m_caption(Typography::font(TextStyle::Caption))
    , m_captionBold(Typography::font(TextStyle::Caption, QFont::Bold))
{
}

const QFont &TranscriptDelegate::partFont(const CellPart &part) const
{
    return part.bold ? m_captionBold : m_caption;
}

TranscriptDelegate::Geometry TranscriptDelegate::geometry(const TranscriptCell &cell, const QRect &rect) const
{
    Geometry g;
    const int left = rect.left() + insetX;
    // At least 1 even in a cell narrower than its margins: 20 wide would give 20 - 24 = -4.
    const int width = std::max(1, rect.width() - 2 * insetX);
    int y = rect.top() + insetY;
    if (!cell.marks.isEmpty()) {
        const int lineHeight = QFontMetrics(m_caption).height();
        int x = left;
        for (const CellPart &mark : cell.marks) {
            // Marks keep their natural width and do not wrap; paint() clips what runs past the
            // cell.
            const int advance = QFontMetrics(partFont(mark)).horizontalAdvance(mark.text);
            g.marks << QRect(x, y, advance, lineHeight);
            x += advance + markSpacing;
        }
        // x stands one gap past the last mark, which is taken off again. Marks 30 and 20 wide from
        // x = 12 move it to 48, then 74, and the row is 74 - 6 - 12 = 56 wide.
        g.marksRow = QRect(left, y, x - markSpacing - left, lineHeight);
        y += lineHeight + spacing;
    }
    g.body = QRect(left, y, width, wrappedHeight(cell.body.text, m_body, width));
    y += g.body.height();
    if (cell.note) {
        y += spacing;
        g.note = QRect(left, y, width, wrappedHeight(cell.note->text, m_caption, width));
        y += g.note.height();
    }
    // Counted from the cell's top, with the lower margin: a body 34 high without marks or note
    // gives 8 + 34 + 8 = 50.
    g.height = y + insetY - rect.top();
    return g;
}

int TranscriptDelegate::height(const TranscriptCell &cell, int width) const
{
    // geometry() does not read the rectangle's height, so 0 will do.
    return geometry(cell, QRect(0, 0, width, 0)).height;
}

QString TranscriptDelegate::toolTipAt(const TranscriptCell &cell, const Geometry &geometry, const QPoint &point)
{
    // Rectangles and marks are matched by position, so the geometry must have been made from this
    // same cell.
    for (int i = 0; i < geometry.marks.size(); ++i) {
        if (geometry.marks[i].contains(point) && !cell.marks[i].toolTip.isEmpty())
            return cell.marks[i].toolTip;
    }
    // Reached in the gaps between marks too, and over a mark without a tip of its own.
    if (geometry.marksRow.contains(point))
        return cell.marksToolTip;
    return QString();
}

void TranscriptDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TranscriptCell &cell = cellOf(index);
    const QRect &rect = option.rect;
    painter->save();
    if (option.state & QStyle::State_Selected) {
        // Mostly transparent and painted before the text, so each part keeps its own colour when
        // selected.
        QColor highlight = option.palette.color(QPalette::Highlight);
        highlight.setAlphaF(0.22f);
        painter->fillRect(rect, highlight);
    }
    QColor divider = option.palette.color(QPalette::WindowText);
    divider.setAlphaF(0.12f);
    painter->setPen(divider);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const Geometry g = geometry(cell, rect);
    // Set after the divider is drawn and undone by restore(), so the clip does not reach the next
    // cell.
    painter->setClipRect(rect);
    for (int i = 0; i < cell.marks.size(); ++i) {
        const CellPart &mark = cell.marks[i];
        painter->setFont(partFont(mark));
        painter->setPen(ColorRoles::color(mark.role));
        painter->drawText(g.marks[i], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, mark.text);
    }
    painter->setPen(ColorRoles::color(cell.body.role));
    drawWrapped(painter, cell.body.text, m_body, g.body);
    if (cell.note) {
        painter->setPen(ColorRoles::color(cell.note->role));
        drawWrapped(painter, cell.note->text, m_caption, g.note);
    }
    painter->restore();
}

QSize TranscriptDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), height(cellOf(index), option.rect.width()));
}

bool TranscriptDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TranscriptCell &cell = cellOf(index);
    const QString tip = toolTipAt(cell, geometry(cell, option.rect), event->pos());
    // Over the body or the note, a tip left from a mark has to go.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), plainToolTip(tip), view->viewport(), option.rect);
    // Handled even without a tip, which keeps the base class from showing one of its own.
    return true;
}

QWidget *TranscriptDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // A QLabel has no user property, so the inherited setModelData() writes nothing back when the
    // editor closes.
    auto *field = new QLabel(parent);
    field->setObjectName(QStringLiteral("selectableText"));
    // Text that looks like markup is shown as it stands.
    field->setTextFormat(Qt::PlainText);
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    field->setFocusPolicy(Qt::StrongFocus);
    // Opaque, or the body painted underneath would show through.
    field->setAutoFillBackground(true);
    field->setFont(m_body);
    ColorRoles::apply(field, cellOf(index).body.role);
    return field;
}

void TranscriptDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *field = static_cast<QLabel *>(editor);
    // Qt calls this again when the cell's data changes, so an open editor follows the transcript.
    WidgetSync::setText(field, cellOf(index).body.text);
    ColorRoles::apply(field, cellOf(index).body.role);
}

void TranscriptDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
    const QModelIndex &index) const
{
    // Only the body is covered; the marks and the note stay visible around the editor.
    editor->setGeometry(geometry(cellOf(index), option.rect).body);
}
