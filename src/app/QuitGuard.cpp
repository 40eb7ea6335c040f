#include "app/QuitGuard.h"

#include <QMessageBox>
#include <QPushButton>

QuitGuard::QuitGuard(std::function<bool()> meetingRuns, QObject *parent)
    : QObject(parent)
    , m_meetingRuns(std::move(meetingRuns))
{
}

QuitGuard::~QuitGuard()
{
    delete m_alert;
}

void QuitGuard::requestQuit()
{
    if (m_alert) {
        m_alert->raise();
        m_alert->activateWindow();
        return;
    }
    if (!m_meetingRuns()) {
        Q_EMIT quitConfirmed();
        return;
    }
    openAlert();
}

void QuitGuard::openAlert()
{
    // No parent: the main window may be closed when the quit comes from the tray menu.
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vorlune"),
                                  QStringLiteral("A meeting is being translated"));
    alert->setObjectName(QStringLiteral("quitGuard"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setInformativeText(QStringLiteral("Quitting stops the translation for every listener."));
    QPushButton *keep = alert->addButton(QStringLiteral("Keep Translating"), QMessageBox::RejectRole);
    QPushButton *stop = alert->addButton(QStringLiteral("Stop and Quit"), QMessageBox::DestructiveRole);
    keep->setObjectName(QStringLiteral("keepTranslating"));
    stop->setObjectName(QStringLiteral("stopAndQuit"));
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    connect(alert, &QMessageBox::finished, this, [this, alert, stop] {
        // Its deletion comes later; a quit asked for meanwhile must ask anew.
        m_alert = nullptr;
        // Only "Stop and Quit" quits; any other way of closing the alert keeps translating.
        if (alert->clickedButton() == stop)
            Q_EMIT quitConfirmed();
    });
    m_alert = alert;
    alert->open();
}
