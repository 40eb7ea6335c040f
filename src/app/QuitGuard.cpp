#include "app/QuitGuard.h"

#include "ui/kit/Confirmation.h"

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
    // A hidden or minimised window would hide the alert with it.
    QWidget *window = m_window && m_window->isVisible() && !m_window->isMinimized() ? m_window.data() : nullptr;
    auto *alert = new Confirmation(QStringLiteral("Vorlune"), QStringLiteral("A meeting is being translated"),
                                   QStringLiteral("Stop and Quit"), Confirmation::Kind::Destructive, window);
    // A question, also where it stands alone: nothing to minimise or maximise.
    alert->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
    alert->open();
}
