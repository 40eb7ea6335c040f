#pragma once

#include "hub/BillingRecords.h"

#include <QWidget>

class QLabel;

// One payment of the history: its kind and date on the left, the hours it added and its amount
// on the right.
class ChargeRow : public QWidget {
    Q_OBJECT
public:
    explicit ChargeRow(QWidget *parent = nullptr);
    void setCharge(const Hub::Charge &charge);

private:
    QLabel *m_kind;
    QLabel *m_date;
    QLabel *m_hours;
    QLabel *m_amount;
};
