#include "app/MainMenuBar.h"

#include "core/SupportFacts.h"

#include <QMessageBox>

MainMenuBar::MainMenuBar(QAction *checkForUpdates, QWidget *parent)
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
}

void MainMenuBar::showAbout()
{
    if (!m_aboutBox) {
        m_aboutBox = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Vorlune"), QStringLiteral("Vorlune"),
                                     QMessageBox::Ok, window());
        m_aboutBox->setObjectName(QStringLiteral("aboutBox"));
        m_aboutBox->setTextFormat(Qt::PlainText);
        m_aboutBox->setInformativeText(QStringLiteral("Version %1 (%2)").arg(SupportFacts::version(), SupportFacts::build()));
        m_aboutBox->setModal(false);
        m_aboutBox->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_aboutBox->show();
    m_aboutBox->raise();
    m_aboutBox->activateWindow();
}
