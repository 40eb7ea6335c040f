/*
 * Shows one computer of the congregation: its icon, its name over a detail line, and either a
 * "This Mac" tag or a revoke button. The constructor builds the fixed parts, and present() fills
 * in the device and can be called again whenever it changes. The row revokes nothing itself: a
 * click emits revokeClicked() with the device last presented.
 */
#include "ui/settings/congregation/DeviceRow.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeviceRow::DeviceRow(qint64 id, const QPixmap &icon, QWidget *parent)
    : QWidget(parent)
    , m_name(new ElidedLabel(this))
    , m_thisMac(textLine(this, QStringLiteral("thisMac"), TextStyle::Caption, ColorRole::Secondary, LineWrap::OneLine))
    , m_detail(new ElidedLabel(this))
    , m_revoke(new QPushButton(QStringLiteral("Revoke…"), this))
{
    // The id serves only to name the row, for example "deviceRow:7"; what the row shows comes from
    // present().
    setObjectName(QStringLiteral("deviceRow:") + QString::number(id));
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon);
    m_name->setObjectName(QStringLiteral("deviceName"));
    m_detail->setObjectName(QStringLiteral("deviceDetail"));
    Typography::apply(m_detail, TextStyle::Caption);
    ColorRoles::apply(m_detail, ColorRole::Secondary);
    m_thisMac->setText(QStringLiteral("This Mac"));
    m_revoke->setObjectName(QStringLiteral("revoke"));

    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    nameLine->addWidget(m_name);
    nameLine->addWidget(m_thisMac);
    nameLine->addStretch(1);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(nameLine);
    texts->addWidget(m_detail);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(iconLabel);
    row->addLayout(texts, 1);
    row->addWidget(m_revoke);

    // m_device is read at the moment of the click, so present() has to have run before the button
    // can be of use.
    connect(m_revoke, &QPushButton::clicked, this, [this] { Q_EMIT revokeClicked(m_device); });
}

void DeviceRow::present(const Hub::Device &device, const QString &detail, bool busy)
{
    m_device = device;
    m_name->setFullText(device.name);
    // Every other computer has the button: it is named by its row's computer.
    m_revoke->setAccessibleName(QStringLiteral("Revoke ") + device.name + QStringLiteral("…"));
    WidgetSync::setVisible(m_thisMac, device.thisDevice);
    m_detail->setFullText(detail);
    // The reverse of the tag's condition, so a row has the tag or the button, not both.
    WidgetSync::setVisible(m_revoke, !device.thisDevice);
    // Equal values mean the button is in the wrong state: enabled while busy, or disabled while
    // not. With busy true and the button enabled, it is disabled; otherwise it is left alone.
    if (m_revoke->isEnabled() == busy)
        m_revoke->setEnabled(!busy);
}
