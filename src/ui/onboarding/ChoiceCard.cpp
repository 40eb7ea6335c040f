/*
 * Builds and paints a clickable card whose picture, texts and trailing mark are child labels in
 * one row, while the rounded background, outline and focus ring are drawn in the paint event. The
 * chosen state comes in through one setter, which passes it to accessibility, swaps the trailing
 * symbol and asks for a repaint. A click does not change that state here: whoever owns the card
 * reacts to the button's signals and sets it.
 */
#include "ui/onboarding/ChoiceCard.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/ConsoleAccessibility.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Makes the card itself the target of a press on the text, as it is for a press beside it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
}

ChoiceCard::ChoiceCard(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
    , m_trailing(new QLabel(this))
{
    // Before anything asks a screen reader's view of it: a card is one choice of two.
    ConsoleAccessibility::setChosen(this, false);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    auto *icon = new QLabel(this);
    icon->setPixmap(Symbol::pixmap(symbol, ColorRole::Accent, 30, devicePixelRatioF()));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel *titleLabel = textLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    Typography::apply(titleLabel, TextStyle::Title3, QFont::DemiBold);
    QLabel *subtitleLabel = textLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    Typography::apply(subtitleLabel, TextStyle::Callout);
    ColorRoles::apply(subtitleLabel, ColorRole::Secondary);
    m_trailing->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(titleLabel);
    lines->addWidget(subtitleLabel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(lines, 1);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    // The state is already false, but this call also gives the trailing label its first pixmap,
    // the chevron.
    setChosen(false);
}

void ChoiceCard::setChosen(bool chosen)
{
    m_chosen = chosen;
    ConsoleAccessibility::setChosen(this, chosen);
    m_trailing->setPixmap(
        chosen ? Symbol::pixmap(QStringLiteral("checkmark.circle.fill"), ColorRole::Accent, 18, devicePixelRatioF())
               : Symbol::pixmap(QStringLiteral("chevron.right"), ColorRole::Tertiary, 18, devicePixelRatioF()));
    update();
}

QSize ChoiceCard::sizeHint() const
{
    return layout()->sizeHint();
}

void ChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ColorRoles::color(ColorRole::Secondary);
    fill.setAlphaF(m_chosen ? 0.18f : 0.1f);
    // Half of the 1.5 wide outline falls on either side of its path, so the inset of 0.75 keeps it
    // inside the widget: at a width of 200 the path runs from 0.75 to 199.25 and the stroke from 0
    // to 200.
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    painter.fillPath(shape, fill);
    if (m_chosen) {
        painter.setPen(QPen(ColorRoles::color(ColorRole::Accent), 1.5));
        painter.drawPath(shape);
    }
    FocusRing::paint(painter, this, rect(), 10);
}
