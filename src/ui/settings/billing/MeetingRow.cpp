/*
 * Shows one meeting as two columns of two lines each, pushed to opposite edges by a stretch. The
 * constructor builds the empty labels, and setMeeting() writes all four from one record through
 * BillingText, so a row can be used again for another meeting.
 */
#include "ui/settings/billing/MeetingRow.h"

#include "ui/kit/TextLine.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/billing/BillingText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MeetingRow::MeetingRow(QWidget *parent)
    : QWidget(parent)
    , m_when(textLine(this, QStringLiteral("when"), TextStyle::Body, ColorRole::Primary, LineWrap::OneLine))
    , m_languages(textLine(this, QStringLiteral("languages"), TextStyle::Caption, ColorRole::Secondary, LineWrap::OneLine))
    , m_hours(textLine(this, QStringLiteral("hours"), TextStyle::Body, ColorRole::Primary, LineWrap::OneLine))
    , m_cost(textLine(this, QStringLiteral("cost"), TextStyle::Caption, ColorRole::Secondary, LineWrap::OneLine))
{
    setObjectName(QStringLiteral("meetingRow"));
    // The column is as wide as its wider line; right alignment makes the shorter one end at the
    // same edge.
    m_hours->setAlignment(Qt::AlignRight);
    m_cost->setAlignment(Qt::AlignRight);
    auto *leading = new QVBoxLayout;
    leading->setSpacing(2);
    leading->addWidget(m_when);
    leading->addWidget(m_languages);
    auto *trailing = new QVBoxLayout;
    trailing->setSpacing(2);
    trailing->addWidget(m_hours);
    trailing->addWidget(m_cost);
    // The two columns are made without a parent; addLayout() below hands them to this row, which
    // then owns them.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(leading);
    row->addStretch(1);
    row->addLayout(trailing);
}

void MeetingRow::setMeeting(const Hub::Meeting &meeting)
{
    WidgetSync::setText(m_when, BillingText::abbreviatedDateTime(meeting.startedAt));
    WidgetSync::setText(m_languages, BillingText::languages(meeting));
    // Hours and cost both look at the language-hours: a meeting billed in the usual way with no
    // cost and none of them reads "0.00 hours" over "no speech".
    WidgetSync::setText(m_hours, BillingText::meetingHours(meeting));
    WidgetSync::setText(m_cost, BillingText::cost(meeting));
}
