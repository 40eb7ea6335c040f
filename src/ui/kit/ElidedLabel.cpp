/*
 * Holds the whole text in m_full and gives QLabel a copy that fits the content width. New text, a
 * resize and a font change all lead to elide(), steered by two caches: m_fullWidth keeps the
 * measured width until the text or the font changes, and m_elidedWidth keeps the width last
 * fitted, with -1 forcing a new pass.
 */
#include "ui/kit/ElidedLabel.h"

#include "base/InputLimits.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString &text)
{
    const QString full = InputLimits::readable(text);
    if (full == m_full)
        return;
    m_full = full;
    m_fullWidth.reset();
    m_elidedWidth = -1;
    updateGeometry();
    // A label not laid out yet is shortened when its layout gives it its width.
    if (testAttribute(Qt::WA_Resized))
        elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, lineHeight()};
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fullWidth() + margins.left() + margins.right() + 1, lineHeight()};
}

int ElidedLabel::fullWidth() const
{
    if (!m_fullWidth)
        m_fullWidth = QFontMetrics(font()).horizontalAdvance(m_full);
    return *m_fullWidth;
}

int ElidedLabel::lineHeight() const
{
    const QMargins margins = contentsMargins();
    return QFontMetrics(font()).height() + margins.top() + margins.bottom();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fullWidth.reset();
        m_elidedWidth = -1;
        // The new font changes both hints, so the layout has to ask for them again.
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    const int width = contentsRect().width();
    // Shortening measures the whole text: it is done once a width, and only when the text is wider.
    if (width == m_elidedWidth)
        return;
    m_elidedWidth = width;
    // A text 120 px wide is shown whole at a width of 150 and ends in "…" at 100.
    const QString shown = fullWidth() <= width ? m_full : QFontMetrics(font()).elidedText(m_full, Qt::ElideRight, width);
    if (shown != text())
        setText(shown);
}
