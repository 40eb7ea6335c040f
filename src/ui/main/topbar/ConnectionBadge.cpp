/*
 * Condenses network, sharing and engine link into one icon, colour, text and tooltip. refresh()
 * gathers the facts from the model, face() turns them into a Face without touching the widget, and
 * the labels are updated when that Face differs from the one in m_face.
 */
#include "ui/main/topbar/ConnectionBadge.h"

#include "core/AppModel.h"
#include "hub/HubAddress.h"
#include "system/NetworkWatch.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>

ConnectionBadge::ConnectionBadge(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_icon(new QLabel(this))
    , m_text(new ElidedLabel(this))
    , m_face{QString(), QString(), ColorRole::Secondary, QString()}
{
    setObjectName(QStringLiteral("connectionBadge"));
    m_icon->setObjectName(QStringLiteral("symbol"));
    m_text->setObjectName(QStringLiteral("text"));
    Typography::apply(m_text, TextStyle::Body);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    refresh();
}

ConnectionBadge::Face ConnectionBadge::face(bool online, bool localSharing, const std::optional<EngineStatus> &status,
                                            const QString &hubHost)
{
    // Points into status, so it is used just within this call; null when there is no status or no
    // client.
    const EngineStatus::Link *link = status && status->engine.client ? &*status->engine.client : nullptr;
    QString toolTip;
    // An error outranks a notice, and with neither the tooltip is empty.
    if (link)
        toolTip = link->error.value_or(link->notice.value_or(QString()));
    const QString linked = QStringLiteral("antenna.radiowaves.left.and.right");
    const QString unlinked = QStringLiteral("antenna.radiowaves.left.and.right.slash");
    // The first case that applies wins: offline hides local sharing, and local sharing hides the
    // state of the link, though the tooltip still tells of the link.
    if (!online)
        return {QStringLiteral("Offline"), QStringLiteral("wifi.slash"), ColorRole::Red, toolTip};
    if (localSharing)
        return {QStringLiteral("This Wi-Fi only"), QStringLiteral("wifi"), ColorRole::Green, toolTip};
    if (!link)
        return {QStringLiteral("Not linked"), unlinked, ColorRole::Secondary, toolTip};
    if (link->connected.value_or(false))
        return {hubHost, linked, ColorRole::Green, toolTip};
    return {QStringLiteral("Connecting…"), unlinked, ColorRole::Orange, toolTip};
}

void ConnectionBadge::refresh()
{
    const Face next = face(m_model->network()->online(), m_model->localSharing(), m_model->engine()->status(),
                           HubAddress::hostForMessages());
    // m_face starts with an empty symbol, which face() does not produce, so the constructor's
    // refresh gets past this.
    if (next == m_face)
        return;
    // A change of text or tooltip alone needs no new pixmap.
    if (next.symbol != m_face.symbol || next.role != m_face.role) {
        const int size = Typography::pixelSize(TextStyle::Body) + 2;
        m_icon->setPixmap(Symbol::pixmap(next.symbol, next.role, size, devicePixelRatioF()));
        ColorRoles::apply(this, next.role);
        ColorRoles::apply(m_text, next.role);
    }
    m_text->setFullText(next.text);
    WidgetSync::setToolTip(this, next.toolTip);
    m_face = next;
}
