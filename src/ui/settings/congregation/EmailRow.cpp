/*
 * Shows one address in one of two looks, which present() switches: the main address has the badge
 * and no buttons, any other has both buttons and no badge. The address is fixed when the row is
 * made. The click signals do not carry it, so whoever connects to them has to know which address
 * the row stands for.
 */
#include "ui/settings/congregation/EmailRow.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

EmailRow::EmailRow(const QString &address, const QIcon &removeIcon, QWidget *parent)
    : QWidget(parent)
    , m_makeMain(new QPushButton(QStringLiteral("Make main"), this))
    , m_remove(new QToolButton(this))
{
    setObjectName(QStringLiteral("emailRow:") + address);
    auto *label = new ElidedLabel(this);
    label->setObjectName(QStringLiteral("address"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFullText(address);
    m_makeMain->setObjectName(QStringLiteral("makeMain"));
    m_remove->setObjectName(QStringLiteral("removeEmail"));
    m_remove->setAutoRaise(true);
    m_remove->setIcon(removeIcon);
    m_remove->setToolTip(QStringLiteral("Remove this e-mail"));
    // Every address has the button: it is named by its row's address.
    m_remove->setAccessibleName(QStringLiteral("Remove ") + address);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(m_makeMain);
    row->addWidget(m_remove);

    connect(m_makeMain, &QPushButton::clicked, this, &EmailRow::makeMainClicked);
    connect(m_remove, &QToolButton::clicked, this, &EmailRow::removeClicked);
}

// Most rows never show the badge: it is made by the first row that does.
QLabel *EmailRow::badge()
{
    if (m_badge)
        return m_badge;
    m_badge = new QLabel(QStringLiteral("Main"), this);
    m_badge->setObjectName(QStringLiteral("mainBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    Typography::apply(m_badge, TextStyle::Caption, QFont::Bold);
    QColor tint = ColorRoles::color(ColorRole::Accent);
    tint.setAlphaF(0.2f);
    // HexArgb keeps the alpha that plain name() would drop: 0.2 becomes 51 of 255, so the colour
    // starts with #33.
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 7px; padding: 2px 6px; }").arg(tint.name(QColor::HexArgb)));
    // The constructor installs a QHBoxLayout, which makes the cast valid. Index 1 is the place
    // between the address and the stretch, so it depends on the order in which the constructor
    // adds them.
    static_cast<QHBoxLayout *>(layout())->insertWidget(1, m_badge);
    return m_badge;
}

void EmailRow::present(bool main, bool enabled)
{
    // Tested before calling badge(), which would create the label just to hide it.
    if (main || m_badge)
        WidgetSync::setVisible(badge(), main);
    WidgetSync::setVisible(m_makeMain, !main);
    WidgetSync::setVisible(m_remove, !main);
    if (isEnabled() != enabled)
        setEnabled(enabled);
}
