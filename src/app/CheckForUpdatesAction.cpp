/*
 * A menu action that passes its trigger on to an updater handed over later, and whose enabled
 * state follows that updater's canCheckChanged signal.
 */
#include "app/CheckForUpdatesAction.h"

#include "system/Updater.h"

CheckForUpdatesAction::CheckForUpdatesAction(QObject *parent)
    : QAction(QStringLiteral("Check for Updates…"), parent)
{
    setObjectName(QStringLiteral("checkForUpdates"));
    setEnabled(false);
    connect(this, &QAction::triggered, this, [this] {
        if (m_updater)
            m_updater->checkForUpdates();
    });
}

void CheckForUpdatesAction::setUpdater(Updater *updater)
{
    // Without this, an updater that has been replaced would go on switching this action on and
    // off.
    if (m_updater)
        disconnect(m_updater, nullptr, this, nullptr);
    m_updater = updater;
    setEnabled(updater && updater->canCheck());
    if (updater)
        connect(updater, &Updater::canCheckChanged, this, &QAction::setEnabled);
}
