#include "ui/kit/SymbolLabel.h"

#include "base/InputLimits.h"
#include "ui/kit/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(const QString &symbol, const QString &text, ColorRole role, TextStyle style, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_symbol(symbol)
    , m_role(role)
    , m_style(style)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The icon sits on the text's first line; given more height than it needs, the whole label
    // stays as tall as its text, so that the row around it centres icon and text together.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_icon->setObjectName(QStringLiteral("symbol"));
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(text);
    Typography::apply(m_text, style);
    ColorRoles::apply(this, role);
    ColorRoles::apply(m_text, role);
    drawIcon();
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

void SymbolLabel::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    drawIcon();
}

void SymbolLabel::setText(const QString &text)
{
    const QString shown = InputLimits::readable(text);
    if (m_text->text() != shown)
        m_text->setText(shown);
}

void SymbolLabel::setRole(ColorRole role)
{
    if (role == m_role)
        return;
    m_role = role;
    ColorRoles::apply(this, role);
    ColorRoles::apply(m_text, role);
    drawIcon();
}

void SymbolLabel::setStyle(TextStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    Typography::apply(m_text, style);
    drawIcon();
}

void SymbolLabel::setWordWrap(bool on)
{
    m_text->setWordWrap(on);
}

void SymbolLabel::drawIcon()
{
    // The symbol is as tall as the text's line so that it sits on the first line.
    const int size = Typography::pixelSize(m_style) + 2;
    m_icon->setPixmap(Symbol::pixmap(m_symbol, m_role, size, devicePixelRatioF()));
    m_icon->setFixedSize(size, QFontMetrics(m_text->font()).height());
    m_icon->setAlignment(Qt::AlignCenter);
}
