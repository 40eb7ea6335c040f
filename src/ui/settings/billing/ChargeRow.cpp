/*
 * Lays one charge out on a single line and fills it from a record. The constructor builds four
 * empty labels, and setCharge() writes all of them through BillingText, so the same row can be
 * given another charge later.
 */
#include "ui/settings/billing/ChargeRow.h"

#include "ui/kit/TextLine.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/billing/BillingText.h"

#include <QHBoxLayout>
#include <QLabel>

ChargeRow::ChargeRow(QWidget *parent)
    : QWidget(parent)
    , m_kind(textLine(this, QStringLiteral("kind"), TextStyle::Body, ColorRole::Primary, LineWrap::OneLine))
    , m_date(textLine(this, QStringLiteral("date"), TextStyle::Body, ColorRole::Secondary, LineWrap::OneLine))
    , m_hours(textLine(this, QStringLiteral("hours"), TextStyle::Body, ColorRole::Secondary, LineWrap::OneLine))
    , m_amount(textLine(this, QStringLiteral("amount"), TextStyle::Body, ColorRole::Primary, LineWrap::OneLine))
{
    setObjectName(QStringLiteral("chargeRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_kind);
    row->addWidget(m_date);
    // The stretch takes the spare width, which keeps kind and date at the left edge and hours and
    // amount at the right.
    row->addStretch(1);
    row->addWidget(m_hours);
    row->addWidget(m_amount);
}

void ChargeRow::setCharge(const Hub::Charge &charge)
{
    WidgetSync::setText(m_kind, BillingText::kind(charge));
    WidgetSync::setText(m_date, BillingText::abbreviatedDate(charge.at.toLocalTime().date()));
    // Without hours the label is emptied as well as hidden, so a row used again keeps nothing of
    // the charge before; hiding it also closes its gap in the layout.
    const std::optional<QString> hours = BillingText::chargeHours(charge);
    WidgetSync::setText(m_hours, hours.value_or(QString()));
    WidgetSync::setVisible(m_hours, hours.has_value());
    WidgetSync::setText(m_amount, BillingText::chargeAmount(charge));
}
