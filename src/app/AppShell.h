#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class AppModel;
class QAction;
class CheckForUpdatesAction;
class MainWindow;
class QuitGuard;
class SettingsWindow;
class StatusNotifierWatch;
class TerminationSignals;
class TrayIcon;
class TrayMenu;
class Updater;
class X11TrayWatch;

// The application around the model: the main window, the settings window, the tray icon and its
// menu, the quit guard and the updater. Closing windows never quits; quitting while a meeting is
// translated asks first; SIGTERM, SIGINT and SIGHUP quit without asking. Whichever way the
// application ends, the engine is stopped before it exits; after a signal, within about ten
// seconds even when the main thread is stuck (TerminationSignals::watchQuit).
class AppShell final : public QObject {
    Q_OBJECT
public:
    explicit AppShell(AppModel &model, QObject *parent = nullptr);
    ~AppShell() override;

    // Launching has finished: the model launches the engine and its checks, then the updater starts.
    void launch();

    void showMainWindow();
    void openSettings();
    // Quit as the operator asks for it: the quit guard applies.
    void requestQuit();
    // Quit without asking (a termination signal, or the quit guard's "Stop and Quit").
    void terminate();

    MainWindow *mainWindow() const { return m_main; }
    // None until the settings window is first opened.
    SettingsWindow *settingsWindow() const { return m_settings; }
    TrayMenu *trayMenu() const { return m_trayMenu; }
    // None while the desktop has no tray. Made anew whenever a tray appears or changes.
    TrayIcon *trayIcon() const { return m_trayIcon; }
    QuitGuard *quitGuard() const { return m_quitGuard; }
    // "Quit Vorlune" (Ctrl+Q) of the tray menu, the main window's menu and both windows.
    QAction *quitAction() const { return m_quit; }
    // None until launch().
    Updater *updater() const { return m_updater; }

private:
    void placeTrayIcon();

    AppModel &m_model;
    QuitGuard *m_quitGuard;
    CheckForUpdatesAction *m_checkForUpdates;
    QAction *m_quit;
    MainWindow *m_main;
    TrayMenu *m_trayMenu;
    SettingsWindow *m_settings = nullptr;
    TrayIcon *m_trayIcon = nullptr;
    StatusNotifierWatch *m_notifierTray;
    // None off X11.
    X11TrayWatch *m_x11Tray = nullptr;
    // Qt picks a tray icon's kind once for the run, when the first one is made.
    std::optional<bool> m_statusNotifierIcons;
    TerminationSignals *m_signals;
    Updater *m_updater = nullptr;
};
