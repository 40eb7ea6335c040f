/*
 * Fills its whole area with red behind a word-wrapped symbol label, and uses the widget's own
 * hidden flag as the record of whether a warning stands.
 */
#include "ui/kit/MicWarningBanner.h"

#include "ui/kit/SymbolLabel.h"

#include <QHBoxLayout>
#include <QPainter>

#include <optional>

MicWarningBanner::MicWarningBanner(QWidget *parent)
    : QWidget(parent)
    , m_label(new SymbolLabel(QStringLiteral("mic.slash.fill"), QString(), ColorRole::White, TextStyle::Headline, this))
{
    setObjectName(QStringLiteral("micWarning"));
    m_label->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(m_label, 1);
    setVisible(false);
}

void MicWarningBanner::setWarning(const std::optional<QString> &warning)
{
    if (warning)
        m_label->setText(*warning);
    // Acts only on a change: a hidden strip with a warning is shown, a shown one without is
    // hidden.
    if (isHidden() == warning.has_value())
        setVisible(warning.has_value());
}

QString MicWarningBanner::text() const
{
    // isHidden() rather than isVisible(), so a warning is reported even while the window itself is
    // not shown.
    return isHidden() ? QString() : m_label->text();
}

void MicWarningBanner::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ColorRoles::color(ColorRole::Red));
}
