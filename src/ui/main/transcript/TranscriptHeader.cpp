/*
 * Paints a column's title, detail and delay on one baseline and shows a tooltip over the delay
 * alone. The texts come from the model's headerData() under three roles; texts() fits them to the
 * section width and keeps the shaped results per section, so a repaint with nothing changed only
 * compares strings. The delay is placed twice, by texts() for painting and by lagRect() for the
 * tooltip, and both must use the same insets and font to agree.
 */
#include "ui/main/transcript/TranscriptHeader.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Divider.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/transcript/TranscriptModel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

const QString TranscriptHeader::lagToolTip = QStringLiteral(
    "How long after the speaker finished a sentence its translation appeared, for the latest line");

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
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
}

QSize TranscriptHeader::sectionSizeFromContents(int logicalIndex) const
{
    // The taller font sets the line height: with lines of 20 and 16 pixels the header is 20 + 2 *
    // 6 = 32 high.
    const int line = std::max(QFontMetrics(m_title).height(), QFontMetrics(m_detail).height());
    return QSize(sectionSize(logicalIndex), line + 2 * insetY);
}

QRect TranscriptHeader::lagRect(const QRect &section, const QString &lag) const
{
    if (lag.isEmpty())
        return QRect();
    const QRect inner = section.adjusted(insetX, insetY, -insetX, -insetY);
    const int width = QFontMetrics(m_detail).horizontalAdvance(lag);
    // QRect::right() is the last pixel inside, hence the + 1. In a section 200 wide at x 0 the
    // inner part spans 12 to 187, so a delay 50 wide starts at 138 and ends at 187, just where
    // paintSection() draws it.
    return QRect(inner.right() - width + 1, inner.top(), width, inner.height());
}

QRect TranscriptHeader::lagRect(int logicalIndex) const
{
    if (!model())
        return QRect();
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return lagRect(section, model()->headerData(logicalIndex, Qt::Horizontal, TranscriptModel::LagRole).toString());
}

// Works in two steps: the full text is measured only when it changes, and the static text is
// rebuilt only when what fits changes. A column being resized with room to spare therefore costs
// no shaping. The font is not compared, so a Shaped must be given the same font on each call.
void TranscriptHeader::reshape(Shaped &shaped, const QString &text, const QFont &font, int room)
{
    const QFontMetrics metrics(font);
    if (text != shaped.text) {
        shaped.text = text;
        shaped.advance = metrics.horizontalAdvance(text);
    }
    // The room turns negative in a narrow section, once the delay or title has used it up; it is
    // raised to 0 before eliding.
    const QString shown = shaped.advance <= room ? text : metrics.elidedText(text, Qt::ElideRight, std::max(0, room));
    if (shown != shaped.shownText) {
        shaped.shownText = shown;
        shaped.shownAdvance = shown == text ? shaped.advance : metrics.horizontalAdvance(shown);
        shaped.shown = QStaticText(shown);
        shaped.shown.setTextFormat(Qt::PlainText);
        shaped.shown.prepare(QTransform(), font);
    }
}

const TranscriptHeader::Texts &TranscriptHeader::texts(int logicalIndex, int width) const
{
    Texts &held = m_texts[logicalIndex];
    const int inner = width - 2 * insetX;
    const QString lag = model()->headerData(logicalIndex, Qt::Horizontal, TranscriptModel::LagRole).toString();
    // The order matters, as each text gets what the ones before it leave. With a width of 200,
    // inner is 176; a delay of 50 leaves 176 - 50 - 6 = 120 for the title; a title of 70 puts the
    // detail at 76, with 120 - 76 = 44 pixels left for it.
    reshape(held.lag, lag, m_detail, inner);
    const int room = lag.isEmpty() ? inner : inner - held.lag.advance - spacing;
    reshape(held.title, model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString(), m_title, room);
    held.detailLeft = held.title.shownAdvance + spacing;
    reshape(held.detail, model()->headerData(logicalIndex, Qt::Horizontal, TranscriptModel::DetailRole).toString(), m_detail,
            room - held.detailLeft);
    held.lagLeft = inner - held.lag.advance;
    return held;
}

void TranscriptHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const Texts &shown = texts(logicalIndex, rect.width());
    painter->save();
    QColor bar = palette().color(QPalette::Window);
    // The bar is set off from the window colour in either theme: slightly darker on a light one,
    // lighter on a dark one.
    bar = bar.lightness() > 128 ? bar.darker(104) : bar.lighter(115);
    painter->fillRect(rect, bar);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Divider::color(palette()));
    painter->setClipRect(rect);

    // Every text sits on the same baseline, one line each.
    const QFontMetrics titleMetrics(m_title);
    const QFontMetrics detailMetrics(m_detail);
    const int top = rect.top() + insetY;
    // Static text is positioned by its top edge, not its baseline, so each draw below subtracts
    // its own font's ascent from this shared baseline.
    const int baseline = top + std::max(titleMetrics.ascent(), detailMetrics.ascent());
    const int left = rect.left() + insetX;
    painter->setFont(m_title);
    painter->setPen(ColorRoles::color(ColorRole::Primary));
    painter->drawStaticText(QPoint(left, baseline - titleMetrics.ascent()), shown.title.shown);
    painter->setFont(m_detail);
    painter->setPen(ColorRoles::color(ColorRole::Secondary));
    painter->drawStaticText(QPoint(left + shown.detailLeft, baseline - detailMetrics.ascent()), shown.detail.shown);
    if (!shown.lag.text.isEmpty())
        painter->drawStaticText(QPoint(left + shown.lagLeft, baseline - detailMetrics.ascent()), shown.lag.shown);
    painter->restore();
}

bool TranscriptHeader::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const int logical = logicalIndexAt(help->pos());
    // Outside the sections logicalIndexAt() gives -1, which must not reach lagRect(). A column
    // without a delay yields a null rectangle and so hides the tip.
    const QRect lag = logical < 0 ? QRect() : lagRect(logical);
    if (!lag.isNull() && lag.contains(help->pos()))
        QToolTip::showText(help->globalPos(), plainToolTip(lagToolTip), viewport(), lag);
    else
        QToolTip::hideText();
    return true;
}
