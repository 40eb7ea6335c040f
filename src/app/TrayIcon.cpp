#include "app/TrayIcon.h"

#include "core/AppModel.h"
#include "ui/kit/Symbol.h"

#include <QCursor>
#include <QMenu>

TrayIcon::TrayIcon(AppModel &model, QMenu *menu, QObject *parent)
    : QSystemTrayIcon(parent)
    , m_model(model)
    , m_menu(menu)
{
    setContextMenu(menu);
    setToolTip(QStringLiteral("Vorlune"));
    connect(model.engine(), &PublishedEngine::statusChanged, this, &TrayIcon::refresh);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    refresh();
}

QString TrayIcon::symbol(bool meetingRuns)
{
    return meetingRuns ? QStringLiteral("waveform.circle.fill") : QStringLiteral("waveform.circle");
}

void TrayIcon::refresh()
{
    const QString wanted = symbol(m_model.meetingRunning());
    if (wanted == m_symbol)
        return;
    m_symbol = wanted;
    setIcon(Symbol::icon(m_symbol, ColorRole::Primary, 22));
}
