/*
 * Shows a name centred in the secondary colour, as plain text so that markup in it appears
 * literally.
 */
#include "ui/kit/PlaceholderView.h"

#include "ui/kit/ColorRole.h"

PlaceholderView::PlaceholderView(const QString &name, QWidget *parent)
    : QLabel(name, parent)
{
    setObjectName(QStringLiteral("placeholder"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    ColorRoles::apply(this, ColorRole::Secondary);
}
