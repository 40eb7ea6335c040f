#pragma once

#include "hub/BillingRecords.h"

#include <QWidget>

class QLabel;

// One translated meeting of the history: when and in which languages on the left, its
// language-hours and what it cost on the right.
class MeetingRow : public QWidget {
    Q_OBJECT
public:
    explicit MeetingRow(QWidget *parent = nullptr);
    void setMeeting(const Hub::Meeting &meeting);

private:
    QLabel *m_when;
    QLabel *m_languages;
    QLabel *m_hours;
    QLabel *m_cost;
};
