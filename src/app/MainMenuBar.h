#pragma once

#include <QMenuBar>
#include <QPointer>

class QMessageBox;

// The main window's menu bar: the application's menu with "About Vorlune", "Check for Updates…",
// "Settings…" with the platform's shortcut for it, and "Quit Vorlune". The updates and quit
// commands are the ones the tray menu offers.
class MainMenuBar final : public QMenuBar {
    Q_OBJECT
public:
    MainMenuBar(QAction *checkForUpdates, QAction *quit, QWidget *parent = nullptr);

    QAction *aboutAction() const { return m_about; }
    QAction *settingsAction() const { return m_settings; }
    // The About box while it is open.
    QMessageBox *aboutBox() const { return m_aboutBox; }

Q_SIGNALS:
    void settingsRequested();

private:
    void showAbout();

    QAction *m_about;
    QAction *m_settings;
    QPointer<QMessageBox> m_aboutBox;
};
