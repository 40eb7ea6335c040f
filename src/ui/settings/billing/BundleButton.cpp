/*
 * Draws a push button whose face is three stacked labels instead of the button's own text. The
 * constructor styles and lays out the labels once; setBundle() then fills them and may be called
 * again for another bundle. Because the button's own text stays empty, the size hints and the
 * accessible name are worked out from the labels.
 */
#include "ui/settings/billing/BundleButton.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/billing/BillingText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *line(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    // Clicks go to the button underneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
}

BundleButton::BundleButton(QWidget *parent)
    : QPushButton(parent)
    , m_price(line(QStringLiteral("price"), this))
    , m_hours(line(QStringLiteral("hours"), this))
    , m_perHour(line(QStringLiteral("perHour"), this))
{
    Typography::apply(m_price, TextStyle::Body, QFont::Bold);
    Typography::apply(m_hours, TextStyle::Caption);
    Typography::apply(m_perHour, TextStyle::Caption);
    QFont small = m_perHour->font();
    // QFont::pixelSize() returns -1 for a font sized in points, so this step needs a pixel-sized
    // font and has to follow Typography::apply.
    small.setPixelSize(small.pixelSize() - 1);
    m_perHour->setFont(small);
    ColorRoles::apply(m_perHour, ColorRole::Secondary);

    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(8, 6, 8, 6);
    lines->setSpacing(1);
    lines->addWidget(m_price);
    lines->addWidget(m_hours);
    lines->addWidget(m_perHour);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BundleButton::setBundle(const Hub::Bundle &bundle, std::optional<int> discountPercent)
{
    // The bundle is kept for bundle(), but the discount is not: a changed discount needs a new
    // call.
    m_bundle = bundle;
    WidgetSync::setText(m_price, BillingText::price(bundle.usd, discountPercent));
    WidgetSync::setText(m_hours, BillingText::hours(bundle.hours) + QStringLiteral(" hours"));
    WidgetSync::setText(m_perHour, BillingText::perHour(bundle.usdPerHour));
    // Read back from the labels, so it has to come after they are set; it gives, say, "$18, 4
    // hours".
    setAccessibleName(m_price->text() + QStringLiteral(", ") + m_hours->text());
}

QSize BundleButton::sizeHint() const
{
    // QPushButton reckons its size from its own text and icon and ignores the layout, so the
    // larger of both is taken in each direction: 80×60 and 90×24 give 90×60.
    return layout()->sizeHint().expandedTo(QPushButton::sizeHint());
}

QSize BundleButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}
