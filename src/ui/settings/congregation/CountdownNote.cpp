#include "ui/settings/congregation/CountdownNote.h"

#include "ui/kit/TextLine.h"
#include "ui/kit/WidgetSync.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
const int unbounded = 1 << 20;
}

CountdownNote::CountdownNote(QWidget *parent)
    : QWidget(parent)
    , m_label(textLine(this, QStringLiteral("pairingNote"), TextStyle::Callout, ColorRole::Secondary))
{
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label sits in no layout: the text it is given changes nothing but itself.
    m_label->move(0, 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QFontMetrics metrics(m_label->font());
    m_widestDigit = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(m_widestDigit))
            m_widestDigit = QLatin1Char(digit);
    }
}

QString CountdownNote::measureOf(const QString &text) const
{
    QString measure = text;
    for (QChar &c : measure) {
        if (c.isDigit())
            c = m_widestDigit;
    }
    return measure;
}

void CountdownNote::setText(const QString &text)
{
    const QString measure = measureOf(text);
    if (measure != m_measure) {
        m_measure = measure;
        m_heights.clear();
        updateGeometry();
    }
    WidgetSync::setText(m_label, text);
}

int CountdownNote::heightForWidth(int width) const
{
    const auto known = m_heights.constFind(width);
    if (known != m_heights.constEnd())
        return *known;
    const int height = QFontMetrics(m_label->font())
                           .boundingRect(QRect(0, 0, std::max(1, width), unbounded), Qt::AlignLeft | Qt::TextWordWrap,
                                         m_measure)
                           .height();
    // A few widths at a time; resizing the window through many clears it now and then.
    if (m_heights.size() >= 64)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

QSize CountdownNote::sizeHint() const
{
    // As wide as the sentence on one line, at most as wide as a label would make it.
    const QFontMetrics metrics(m_label->font());
    const int width = std::min(metrics.horizontalAdvance(m_measure), metrics.averageCharWidth() * 80);
    return QSize(width, heightForWidth(width));
}

QSize CountdownNote::minimumSizeHint() const
{
    // As a wrapping label: its longest word wide, one line high.
    const QFontMetrics metrics(m_label->font());
    const int longestWord =
        metrics.boundingRect(QRect(0, 0, 0, unbounded), Qt::AlignLeft | Qt::TextWordWrap, m_measure).width();
    return QSize(longestWord, metrics.height());
}

void CountdownNote::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Of fixed size, the label tells nobody when its text changes.
    m_label->setFixedSize(size());
}
