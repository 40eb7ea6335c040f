/*
 * A button that paints its text as wrapped link-coloured lines. lines() does the breaking for both
 * heightForWidth() and paintEvent(), so the height asked for matches what is drawn at that width.
 * Changes to the text or the line limit call updateGeometry() as well as update(), because they
 * alter the height; alignment only needs a repaint.
 */
#include "ui/kit/LinkButton.h"

#include "ui/kit/ColorRole.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

LinkButton::LinkButton(const QString &text, TextStyle style, QWidget *parent)
    : QAbstractButton(parent)
    , m_text(text)
{
    setAccessibleName(text);
    Typography::apply(this, style);
    ColorRoles::apply(this, ColorRole::Accent);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the link, while a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped lines would get no
    // room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Zero or less means no limit.
void LinkButton::setMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

void LinkButton::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void LinkButton::setLinkText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList LinkButton::lines(int width) const
{
    const QString full = m_text;
    QTextLayout layout(full, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Qt needs the width set before the next line is created, as it decides where this one
        // ends.
        line.setLineWidth(std::max(width, 1));
        starts.append(line.textStart());
    }
    layout.endLayout();

    QStringList result;
    for (int i = 0; i < starts.size(); ++i) {
        // Each line runs up to the start of the next, and the last to the end of the text, so no
        // character is lost between them.
        const int end = i + 1 < starts.size() ? starts.at(i + 1) : int(full.size());
        result.append(full.mid(starts.at(i), end - starts.at(i)));
    }
    if (m_maxLines > 0 && result.size() > m_maxLines) {
        // The last line allowed takes all the remaining text, so that eliding has something to
        // cut. With five lines and a limit of two, lines two to five are joined and shortened to
        // one.
        const QString rest = full.mid(starts.at(m_maxLines - 1));
        result.resize(m_maxLines);
        result.last() = fontMetrics().elidedText(rest, Qt::ElideRight, width);
    }
    return result;
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Two spare pixels keep rounding in the layout from wrapping a text that just fits.
    const int width = metrics.horizontalAdvance(m_text) + 2;
    return QSize(width, heightForWidth(width));
}

QSize LinkButton::minimumSizeHint() const
{
    // Any width will do: the text breaks anywhere.
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(QStringLiteral("W…")), metrics.height());
}

bool LinkButton::hasHeightForWidth() const
{
    return true;
}

int LinkButton::heightForWidth(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    const int count = std::max<qsizetype>(1, lines(width).size());
    // With a height of 16 and a spacing of 18, three lines need 16 + 2 * 18 = 52. An empty text
    // still counts as one line.
    return metrics.height() + (count - 1) * metrics.lineSpacing();
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor color = ColorRoles::color(ColorRole::Accent);
    if (isDown())
        color = color.darker(130);
    // Tested after the pressed state, so the disabled colour wins.
    if (!isEnabled())
        color = ColorRoles::color(ColorRole::Tertiary);
    painter.setPen(color);
    const QFontMetrics metrics = fontMetrics();
    int y = 0;
    for (const QString &line : lines(width())) {
        const QRect box(0, y, width(), metrics.height());
        painter.drawText(box, int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, line);
        // The same step as in heightForWidth(), so the last line ends at the height given there.
        y += metrics.lineSpacing();
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
