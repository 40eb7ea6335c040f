#pragma once

#include "hub/BillingRecords.h"

#include <QPushButton>

#include <optional>

class QLabel;

// The button of one bundle of hours: its price after the discount in bold, its hours, and the
// list price per hour.
class BundleButton : public QPushButton {
    Q_OBJECT
public:
    explicit BundleButton(QWidget *parent = nullptr);

    void setBundle(const Hub::Bundle &bundle, std::optional<int> discountPercent);
    const Hub::Bundle &bundle() const { return m_bundle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    Hub::Bundle m_bundle;
    QLabel *m_price;
    QLabel *m_hours;
    QLabel *m_perHour;
};
