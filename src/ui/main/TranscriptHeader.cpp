/*
 * Paints each column header as one line of text, with the title at the left, the detail after it
 * and the delay text at the right edge, and shows a tooltip over the delay alone. The strings are
 * read from the model's headerData on each paint or tooltip request, so the header holds no copy
 * of them. One private lagRect places the delay for both the painting and the tooltip's hit test,
 * which keeps the two in agreement. The insets used for the size hint are the same ones the
 * painting takes off again.
 */
#include "ui/main/TranscriptHeader.h"

#include "ui/main/ColorRole.h"
#include "ui/main/TranscriptModel.h"
#include "ui/main/Typography.h"
#include "ui/main/WidgetSync.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

const QString TranscriptHeader::lagToolTip =
    QStringLiteral("How long after the speaker finished a sentence its translation appeared, for the latest line");

namespace {
const int insetX = 12;
const int insetY = 6;
const int spacing = 6;
}

TranscriptHeader::TranscriptHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_title(Typography::font(TextStyle::Subheadline, QFont::DemiBold))
    , m_detail(Typography::font(TextStyle::Caption))
{
    setObjectName(QStringLiteral("transcriptHeader"));
    // Fixed sections cannot be dragged by the user; their widths change only when code sets them.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
}

QSize TranscriptHeader::sectionSizeFromContents(int logicalIndex) const
{
    // The taller font sets the height so that neither text is cut: a 16 px line gives 16 + 2 * 6 =
    // 28. The width returned is the present one, so contents never ask for another.
    const int line = std::max(QFontMetrics(m_title).height(), QFontMetrics(m_detail).height());
    return QSize(sectionSize(logicalIndex), line + 2 * insetY);
}

QRect TranscriptHeader::lagRect(const QRect &section, const QString &lag) const
{
    // The null rectangle is the sign for "no delay" that paintSection and viewportEvent test with
    // isNull.
    if (lag.isEmpty())
        return QRect();
    const QRect inner = section.adjusted(insetX, insetY, -insetX, -insetY);
    const int width = QFontMetrics(m_detail).horizontalAdvance(lag);
    // QRect::right() is the last pixel inside, hence the + 1. A section at x 0, 200 wide, has
    // inner pixels 12 to 187, so a 40 px text starts at 148 and ends at 187.
    return QRect(inner.right() - width + 1, inner.top(), width, inner.height());
}

QRect TranscriptHeader::lagRect(int logicalIndex) const
{
    if (!model())
        return QRect();
    // sectionViewportPosition takes scrolling into account, so the result is in viewport
    // coordinates, like the mouse position it is compared with.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return lagRect(section, model()->headerData(logicalIndex, Qt::Horizontal, TranscriptModel::LagRole).toString());
}

void TranscriptHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString detail = model()->headerData(logicalIndex, Qt::Horizontal, TranscriptModel::DetailRole).toString();
    const QString lag = model()->headerData(logicalIndex, Qt::Horizontal, TranscriptModel::LagRole).toString();

    painter->save();
    QColor bar = palette().color(QPalette::Window);
    // Lightness runs from 0 to 255: a light window colour is darkened a little and a dark one
    // lightened, which sets the bar off in both kinds of theme.
    bar = bar.lightness() > 128 ? bar.darker(104) : bar.lighter(115);
    painter->fillRect(rect, bar);
    QColor divider = palette().color(QPalette::WindowText);
    divider.setAlphaF(0.15f);
    painter->setPen(divider);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const QRect inner = rect.adjusted(insetX, insetY, -insetX, -insetY);
    // Every text sits on the same baseline, one line each.
    const QFontMetrics titleMetrics(m_title);
    const QFontMetrics detailMetrics(m_detail);
    const int baseline = inner.top() + std::max(titleMetrics.ascent(), detailMetrics.ascent());
    const QRect lagArea = lagRect(rect, lag);
    // Title and detail end 6 px before the delay, or at the inner edge without one. With the delay
    // starting at 148, they may reach 142.
    int right = lagArea.isNull() ? inner.right() : lagArea.left() - spacing;

    painter->setClipRect(rect);
    // The title takes space before the detail does. In a very narrow column the difference turns
    // negative, so it is held at 0.
    const QString shownTitle = titleMetrics.elidedText(title, Qt::ElideRight, std::max(0, right - inner.left()));
    painter->setFont(m_title);
    painter->setPen(ColorRoles::color(ColorRole::Primary));
    painter->drawText(QPoint(inner.left(), baseline), shownTitle);
    const int detailLeft = inner.left() + titleMetrics.horizontalAdvance(shownTitle) + spacing;
    // The detail gets what the title leaves and is dropped when nothing is left. A 100 px title
    // puts detailLeft at 12 + 100 + 6 = 118, which leaves 24 px up to 142.
    if (detailLeft < right) {
        painter->setFont(m_detail);
        painter->setPen(ColorRoles::color(ColorRole::Secondary));
        painter->drawText(QPoint(detailLeft, baseline), detailMetrics.elidedText(detail, Qt::ElideRight, right - detailLeft));
    }
    if (!lagArea.isNull()) {
        painter->setFont(m_detail);
        painter->setPen(ColorRoles::color(ColorRole::Secondary));
        painter->drawText(QPoint(lagArea.left(), baseline), lag);
    }
    painter->restore();
}

bool TranscriptHeader::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const int logical = logicalIndexAt(help->pos());
    // logicalIndexAt gives -1 beyond the last section; the null rectangle then leads to the hiding
    // branch.
    const QRect lag = logical < 0 ? QRect() : lagRect(logical);
    if (!lag.isNull() && lag.contains(help->pos()))
        QToolTip::showText(help->globalPos(), plainToolTip(lagToolTip), viewport(), lag);
    else
        QToolTip::hideText();
    // Returning true ends the event here, so QHeaderView does not go on to show a tooltip of its
    // own.
    return true;
}
