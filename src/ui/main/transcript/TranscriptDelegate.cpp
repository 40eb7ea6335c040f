/*
 * Turns a transcript cell into pixels, a height, a tooltip or a read-only text field, all from one
 * laid-out form of the cell. Painting, size hints, tooltips and editor placement go through
 * prepared(), which finds the layout by the line's seq and the column, and rebuilds it when the
 * model's revision or the width differs. The cache gains an entry for a cell on its first request
 * and loses entries only in keepOnly(), so its size depends on that being called as lines leave
 * the view.
 */
#include "ui/main/transcript/TranscriptDelegate.h"

#include "ui/kit/Divider.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/transcript/TranscriptModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

namespace {
// The cast is unchecked: the view must have a TranscriptModel set directly, since an index from a
// proxy model would be read as the wrong type.
const TranscriptModel &modelOf(const QModelIndex &index)
{
    return *static_cast<const TranscriptModel *>(index.model());
}
}

TranscriptDelegate::TranscriptDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_fonts{Typography::font(TextStyle::Body), Typography::font(TextStyle::Caption),
              Typography::font(TextStyle::Caption, QFont::Bold)}
{
}

const PreparedCell &TranscriptDelegate::prepared(const TranscriptModel &model, int row, int column, int width) const
{
    // A first request inserts an entry whose revision and width are not set yet, so the null cell
    // has to be tested before either is compared. Keying by seq rather than row keeps a layout
    // usable when newer lines push its row down. Only one width is held per cell; asking for
    // another replaces the layout, and a reference returned earlier for that cell then dangles.
    Entry &entry = m_cache[Key{model.seq(row), column}];
    const quint64 revision = model.revision(row, column);
    if (!entry.cell || entry.revision != revision || entry.width != width) {
        entry.cell = std::make_shared<const PreparedCell>(model.cell(row, column), width, m_fonts);
        entry.revision = revision;
        entry.width = width;
    }
    return *entry.cell;
}

int TranscriptDelegate::estimateHeight(const TranscriptCell &cell, int width) const
{
    return PreparedCell::estimateHeight(cell, width, m_fonts);
}

void TranscriptDelegate::keepOnly(const QSet<qint64> &seqs)
{
    m_cache.removeIf([&seqs](const QHash<Key, Entry>::iterator &entry) { return !seqs.contains(entry.key().seq); });
}

void TranscriptDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TranscriptModel &model = modelOf(index);
    const QRect &rect = option.rect;
    painter->save();
    // The tint is translucent and goes down first, so the dividing line and the text stay readable
    // on top of it.
    if (option.state & QStyle::State_Selected) {
        QColor highlight = option.palette.color(QPalette::Highlight);
        highlight.setAlphaF(0.22f);
        painter->fillRect(rect, highlight);
    }
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Divider::color(option.palette, QPalette::Base));
    painter->setClipRect(rect);
    prepared(model, index.row(), index.column(), rect.width())
        .draw(painter, model.cell(index.row(), index.column()), rect.topLeft(), m_fonts);
    painter->restore();
}

QSize TranscriptDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The width is taken from option.rect, so a caller must set that to the column's width before
    // asking. An uncached cell is fully laid out here, unlike in estimateHeight().
    const int width = option.rect.width();
    return QSize(width, prepared(modelOf(index), index.row(), index.column(), width).height());
}

bool TranscriptDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TranscriptModel &model = modelOf(index);
    const TranscriptCell &cell = model.cell(index.row(), index.column());
    const QString tip =
        prepared(model, index.row(), index.column(), option.rect.width()).toolTipAt(cell, event->pos() - option.rect.topLeft());
    // Over a part without a tip the old one is hidden, and the event still counts as handled, so
    // the default tooltip handling does not run.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), plainToolTip(tip), view->viewport(), option.rect);
    return true;
}

QWidget *TranscriptDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *field = new QLabel(parent);
    field->setObjectName(QStringLiteral("selectableText"));
    field->setTextFormat(Qt::PlainText);
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    field->setFocusPolicy(Qt::StrongFocus);
    field->setAutoFillBackground(true);
    field->setFont(m_fonts.body);
    ColorRoles::apply(field, modelOf(index).cell(index.row(), index.column()).body.role);
    return field;
}

void TranscriptDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *field = static_cast<QLabel *>(editor);
    const TranscriptCell &cell = modelOf(index).cell(index.row(), index.column());
    WidgetSync::setText(field, cell.body.text);
    ColorRoles::apply(field, cell.body.role);
}

void TranscriptDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    // The layout's body rectangle is relative to the cell's top left corner, hence the shift into
    // the viewport. The field thus covers the body text alone and leaves the cell's other parts
    // visible.
    const QRect body = prepared(modelOf(index), index.row(), index.column(), option.rect.width()).body();
    editor->setGeometry(body.translated(option.rect.topLeft()));
}
