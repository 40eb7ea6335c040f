/*
 * Lays a symbol, a wrapping text and optional buttons in one row and paints the coloured ground
 * behind them itself. The widget's own hidden flag is the state its methods share: setText turns a
 * present or absent text into shown or hidden, and text reads that flag back.
 */
#include "ui/kit/Banner.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

Banner::Banner(const QString &symbol, Tone tone, TextStyle style, QWidget *parent)
    : QWidget(parent)
    , m_tone(tone)
    , m_text(new QLabel(this))
    , m_row(new QHBoxLayout(this))
{
    const ColorRole symbolRole = tone == Tone::Strong ? ColorRole::White : ColorRole::Red;
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("symbol"));
    const int size = Typography::pixelSize(style) + 2;
    icon->setPixmap(Symbol::pixmap(symbol, symbolRole, size, devicePixelRatioF()));
    ColorRoles::apply(icon, symbolRole);

    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    Typography::apply(m_text, style);
    if (tone == Tone::Strong)
        ColorRoles::apply(m_text, ColorRole::White);

    m_row->setContentsMargins(16, 10, 16, 10);
    m_row->setSpacing(12);
    m_row->addWidget(icon, 0, Qt::AlignVCenter);
    m_row->addWidget(m_text, 1);
    // Hidden explicitly, so showing the parent does not bring up a banner that has no text yet.
    setVisible(false);
}

QPushButton *Banner::addButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    m_row->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

void Banner::setText(const std::optional<QString> &text)
{
    if (text && m_text->text() != *text)
        m_text->setText(*text);
    // isHidden reads the banner's own flag, not whether its window is on screen, so a text set
    // before the window is shown counts too. The two sides are equal just when the flag must
    // change: hidden with a text, or not hidden without one.
    if (isHidden() == text.has_value())
        setVisible(text.has_value());
}

QString Banner::text() const
{
    return isHidden() ? QString() : m_text->text();
}

void Banner::paintEvent(QPaintEvent *)
{
    QColor background = ColorRoles::color(ColorRole::Red);
    if (m_tone == Tone::Light)
        background.setAlphaF(0.12f);
    QPainter(this).fillRect(rect(), background);
}
