#include "ui/kit/ConsoleStyle.h"

#include <QStyleOptionButton>

namespace {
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
    if (type == CT_PushButton && button && !button->text.isEmpty())
        shown.setWidth(std::max(shown.width(), size.width() + 2 * buttonSidePadding));
    return shown;
}
