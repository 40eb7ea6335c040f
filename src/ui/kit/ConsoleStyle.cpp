/*
 * Changes two things about push buttons and leaves the rest to the base style. Both overrides let
 * the base work first, then widen its size or draw a ring over its bevel.
 */
#include "ui/kit/ConsoleStyle.h"

#include "ui/kit/FocusRing.h"

#include <QStyleOptionButton>

namespace {
// How far inside a default or flat button its focus ring stands.
const int defaultRingInset = 2;
// Space between a push button's text and its edge, on each side.
const int buttonSidePadding = 10;
}

ConsoleStyle::ConsoleStyle(QStyle *base)
    : QProxyStyle(base)
{
}

QSize ConsoleStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    QSize shown = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // Contents 80 wide get at least 80 + 2 * 10 = 100; a wider answer from the base stays. Buttons
    // without text keep the base's size.
    if (type == CT_PushButton && button && !button->text.isEmpty())
        shown.setWidth(std::max(shown.width(), size.width() + 2 * buttonSidePadding));
    return shown;
}

void ConsoleStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    const QStyle::State focused = State_HasFocus | State_KeyboardFocusChange;
    const auto drawnAlike = QStyleOptionButton::DefaultButton | QStyleOptionButton::Flat;
    // One of the two features is enough, but both focus states are needed, hence the comparison
    // with the whole mask: focus gained by a mouse click alone shows no ring. The bevel is drawn
    // before the label, so the ring stays beneath the text.
    if (element == CE_PushButtonBevel && button && (button->features & drawnAlike) && (button->state & focused) == focused)
        FocusRing::draw(*painter,
                        QRectF(button->rect).adjusted(defaultRingInset, defaultRingInset, -defaultRingInset, -defaultRingInset),
                        3, button->palette);
}
