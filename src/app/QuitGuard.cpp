#include "app/QuitGuard.h"

#include "ui/kit/Confirmation.h"
#include "ui/kit/Sheet.h"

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

void QuitGuard::setWindow(QWidget *window)
{
    m_window = window;
}

void QuitGuard::bringForward()
{
    // The question is asked inside the window, which comes forward closed or minimised.
    QWidget *front = m_window ? m_window.data() : m_alert.data();
    if (!front)
        return;
    if (front->isMinimized())
        front->showNormal();
    else
        front->show();
    front->raise();
    front->activateWindow();
}

void QuitGuard::requestQuit()
{
    if (m_alert) {
        bringForward();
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
    auto *alert = new Confirmation(QStringLiteral("Vorlune"), QStringLiteral("A meeting is being translated"),
                                   QStringLiteral("Stop and Quit"), Confirmation::Kind::Destructive, nullptr);
    alert->setObjectName(QStringLiteral("quitGuard"));
    alert->setInformativeText(QStringLiteral("Quitting stops the translation for every listener."));
    alert->setCancelText(QStringLiteral("Keep Translating"));
    alert->cancelButton()->setObjectName(QStringLiteral("keepTranslating"));
    alert->actionButton()->setObjectName(QStringLiteral("stopAndQuit"));
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        // Its deletion comes later; a quit asked for meanwhile must ask anew.
        m_alert = nullptr;
        // Only "Stop and Quit" quits; any other way of closing the alert keeps translating.
        if (alert->clickedButton() == alert->actionButton())
            Q_EMIT quitConfirmed();
    });
    m_alert = alert;
    if (!m_window) {
        alert->open();
        return;
    }
    bringForward();
    Sheet::open(m_window, alert);
}
