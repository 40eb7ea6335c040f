#include "app/AppShell.h"

#include "app/CheckForUpdatesAction.h"
#include "app/MainMenuBar.h"
#include "app/MainWindow.h"
#include "app/QuitGuard.h"
#include "app/SettingsWindow.h"
#include "app/TrayIcon.h"
#include "app/TrayMenu.h"
#include "app/shell/ChildEngine.h"
#include "app/shell/TerminationSignals.h"
#include "core/AppModel.h"
#include "engine/EngineFiles.h"
#include "system/StatusNotifierWatch.h"
#include "system/Updater.h"
#include "system/X11TrayWatch.h"

#include <QAction>
#include <QApplication>

namespace {
// "Quit Vorlune", with the desktop's shortcut for quitting, or Ctrl+Q where it names none.
QAction *newQuitAction(QObject *parent)
{
    auto *quit = new QAction(QStringLiteral("Quit Vorlune"), parent);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setMenuRole(QAction::QuitRole);
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Quit);
    quit->setShortcuts(standard.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : standard);
    return quit;
}
}

AppShell::AppShell(AppModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_quitGuard(new QuitGuard([&model] { return model.meetingRunning(); }, this))
    , m_checkForUpdates(new CheckForUpdatesAction(this))
    , m_quit(newQuitAction(this))
    , m_main(new MainWindow(model))
    , m_trayMenu(new TrayMenu(model, m_checkForUpdates, m_quit))
    , m_notifierTray(new StatusNotifierWatch(QDBusConnection::sessionBus(), this))
    , m_signals(new TerminationSignals(this))
{
    QApplication::setQuitOnLastWindowClosed(false);
    m_quitGuard->setWindow(m_main);
    auto *menuBar = new MainMenuBar(m_checkForUpdates, m_quit);
    m_main->setMenuBar(menuBar);
    connect(menuBar, &MainMenuBar::settingsRequested, &m_model, [this] { m_model.openSettings(); });

    // Ctrl+Q quits from either window, as from the menus.
    m_main->addAction(m_quit);

    connect(&m_model, &AppModel::settingsRequested, this, &AppShell::openSettings);
    connect(m_trayMenu, &TrayMenu::openRequested, this, &AppShell::showMainWindow);
    connect(m_quit, &QAction::triggered, this, &AppShell::requestQuit);
    connect(m_quitGuard, &QuitGuard::quitConfirmed, this, &AppShell::terminate);
    connect(m_signals, &TerminationSignals::terminationRequested, this, &AppShell::terminate);
    // Should the main thread be stuck when a signal asks to quit, the engine is still ended.
    m_signals->watchQuit(EngineFiles::pid());
    // Nor does the engine outlive an exit that skips the orderly quit: Qt's X11 backend calls
    // exit() when the display goes. (The kernel ends it too, with its death signal.)
    ChildEngine::endAtExit(EngineFiles::pid());
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_model.stopEngine();
        m_signals->quitFinished();
    });

    // A panel may start after the console (one that opens at login often does) or restart.
    connect(m_notifierTray, &StatusNotifierWatch::changed, this, &AppShell::placeTrayIcon);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_x11Tray = new X11TrayWatch(this);
        connect(m_x11Tray, &X11TrayWatch::changed, this, &AppShell::placeTrayIcon);
    }
    placeTrayIcon();
}

void AppShell::placeTrayIcon()
{
    // A fresh icon registers with the tray there is now. No tray icon is made before a tray is
    // seen: Qt's first look for a status-notifier host decides the kind of every later icon.
    delete m_trayIcon;
    m_trayIcon = nullptr;
    const bool notifierHost = m_notifierTray->hostPresent();
    const bool x11Tray = m_x11Tray && m_x11Tray->trayPresent();
    if (!notifierHost && !x11Tray)
        return;
    if (!m_statusNotifierIcons)
        m_statusNotifierIcons = notifierHost;
    TrayPanel panel;
    panel.recoloursSymbolic = *m_statusNotifierIcons;
    if (!panel.recoloursSymbolic && m_x11Tray)
        panel.foreground = m_x11Tray->foreground();
    m_trayIcon = new TrayIcon(m_model, m_trayMenu, panel, this);
    m_trayIcon->show();
}

AppShell::~AppShell()
{
    delete m_trayIcon;
    delete m_trayMenu;
    delete m_main;
    delete m_settings;
}

void AppShell::launch()
{
    m_model.launch();
    m_updater = new Updater([this] { return m_model.meetingRunning(); }, {}, this);
    m_checkForUpdates->setUpdater(m_updater);
}

void AppShell::showMainWindow()
{
    m_main->bringForward();
}

void AppShell::openSettings()
{
    // Built when first opened: until then none of its panes follows the model.
    if (!m_settings) {
        m_settings = new SettingsWindow(m_model);
        m_settings->addAction(m_quit);
    }
    m_settings->open();
}

void AppShell::requestQuit()
{
    m_quitGuard->requestQuit();
}

void AppShell::terminate()
{
    // Leaves the event loop; aboutToQuit then stops the engine.
    QCoreApplication::exit(0);
}
