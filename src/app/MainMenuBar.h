#pragma once

#include <QMenuBar>
#include <QPointer>

class QMessageBox;

// The main window's menu bar: the application's menu with "About Vorlune" and, after it,
// "Check for Updates…" (the same command the tray menu offers).
class MainMenuBar final : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenuBar(QAction *checkForUpdates, QWidget *parent = nullptr);

    QAction *aboutAction() const { return m_about; }
    // The About box while it is open.
    QMessageBox *aboutBox() const { return m_aboutBox; }

private:
    void showAbout();

    QAction *m_about;
    QPointer<QMessageBox> m_aboutBox;
};
