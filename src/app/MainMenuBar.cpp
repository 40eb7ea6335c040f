/*
 * Builds the application menu and the About box. The updates and quit actions come from the caller
 * and are merely added here, so their triggers are handled elsewhere. Choosing Settings is passed
 * on as a signal, while About is answered here.
 */
#include "app/MainMenuBar.h"

#include "core/SupportFacts.h"

#include <QMessageBox>

MainMenuBar::MainMenuBar(QAction *checkForUpdates, QAction *quit, QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("mainMenuBar"));
    QMenu *application = addMenu(QStringLiteral("Vorlune"));
    application->setObjectName(QStringLiteral("applicationMenu"));
    m_about = application->addAction(QStringLiteral("About Vorlune"), this, &MainMenuBar::showAbout);
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setMenuRole(QAction::AboutRole);
    application->addSeparator();
    application->addAction(checkForUpdates);
    application->addSeparator();
    m_settings = application->addAction(QStringLiteral("Settings…"), this, &MainMenuBar::settingsRequested);
    m_settings->setObjectName(QStringLiteral("settings"));
    m_settings->setMenuRole(QAction::PreferencesRole);
    // Desktops that name no shortcut for it get the common one.
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Preferences);
    m_settings->setShortcuts(standard.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Comma)} : standard);
    application->addSeparator();
    application->addAction(quit);
}

void MainMenuBar::showAbout()
{
    // The box deletes itself when closed and the QPointer then reads null. So a second request
    // while it is open raises the same box, and one after closing builds a new one.
    if (!m_aboutBox) {
        m_aboutBox = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Vorlune"), QStringLiteral("Vorlune"),
                                     QMessageBox::Ok, window());
        m_aboutBox->setObjectName(QStringLiteral("aboutBox"));
        m_aboutBox->setTextFormat(Qt::PlainText);
        m_aboutBox->setInformativeText(QStringLiteral("Version %1 (%2)").arg(SupportFacts::version(), SupportFacts::build()));
        // Non-modal, so the main window stays usable while the box is open.
        m_aboutBox->setModal(false);
        m_aboutBox->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_aboutBox->show();
    m_aboutBox->raise();
    m_aboutBox->activateWindow();
}
