#include "KeychainTesting.h"
#include "ModelTesting.h"
#include "ModelWorld.h"
#include "RunTask.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "app/AppShell.h"
#include "app/MainMenuBar.h"
#include "app/MainWindow.h"
#include "app/QuitGuard.h"
#include "app/RootView.h"
#include "app/SettingsWindow.h"
#include "app/TrayIcon.h"
#include "app/TrayMenu.h"
#include "base/Preferences.h"
#include "system/LoginItem.h"
#include "system/Updater.h"
#include "ui/main/MainView.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/general/GeneralSettings.h"
#include "ui/settings/glossary/GlossarySettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>

using namespace ModelTesting;

namespace {
// The texts of the menu's visible entries, dividers as "--", disabled ones in brackets.
QStringList entries(const QMenu &menu)
{
    QStringList found;
    for (const QAction *action : menu.actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            found.append(QStringLiteral("--"));
        else
            found.append(action->isEnabled() ? action->text() : u'[' + action->text() + u']');
    }
    return found;
}

// Runs `step` every 20 ms inside the application's event loop until it returns true.
void poll(std::function<bool()> step)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step())
            timer->deleteLater();
    });
    timer->start(20);
}

// Runs the application's event loop, as main() does, until something quits it; a loop that
// nothing ends within 20 s ends with 2.
int runApplication(std::function<void()> first)
{
    QTimer::singleShot(0, qApp, std::move(first));
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    limit.start(20000);
    return QApplication::exec();
}

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

qint64 lastEnginePid()
{
    const QList<QJsonObject> launches = StandinEngine::launches();
    return launches.isEmpty() ? 0 : launches.last().value(QStringLiteral("pid")).toInteger();
}

void press(QMessageBox *alert, const QString &text)
{
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == text)
            button->click();
    }
}

// A meeting as the engine reports it, without the preparations a real one needs.
void pretendMeeting(qint64 hubCaptions = 0)
{
    StandinEngine::setBehaviour(
        {{QStringLiteral("status_patch"),
          QJsonObject{{QStringLiteral("pipeline"), QJsonObject{{QStringLiteral("running"), true}}},
                      {QStringLiteral("engine"),
                       QJsonObject{{QStringLiteral("client"),
                                    QJsonObject{{QStringLiteral("listeners"),
                                                 QJsonObject{{QStringLiteral("stream"), 0},
                                                             {QStringLiteral("captions"), hubCaptions}}}}}}}}}});
}
}

// The application around the model: its windows, the tray menu, the quit guard and the ways the
// application ends, against the stand-in engine and hub.
class TestAppShell : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, 0.05); }

    void init() { ModelWorld::fresh(hub); }

    void cleanup() { QTRY_VERIFY(!QApplication::activeModalWidget()); }

    void statusLine_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<qint64>("listeners");
        QTest::addColumn<QString>("line");
        QTest::newRow("idle") << false << qint64(0) << "Not translating";
        QTest::newRow("idle with listeners") << false << qint64(4) << "Not translating";
        QTest::newRow("nobody") << true << qint64(0) << "Translating \u00b7 0 listeners";
        QTest::newRow("one") << true << qint64(1) << "Translating \u00b7 1 listener";
        QTest::newRow("two") << true << qint64(2) << "Translating \u00b7 2 listeners";
    }
    void statusLine()
    {
        QFETCH(bool, running);
        QFETCH(qint64, listeners);
        QFETCH(QString, line);
        QCOMPARE(TrayMenu::statusLine(running, listeners), line);
    }

    void windowsAndRootView()
    {
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        Preferences::onboardingStep.set(QStringLiteral("microphone"));
        ModelRig rig;
        AppShell shell(rig.model());
        MainWindow *main = shell.mainWindow();
        QCOMPARE(main->objectName(), QStringLiteral("main"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Vorlune"));
        // The root view's sizes, below the menu bar.
        const auto *menuBar = main->findChild<QMenuBar *>();
        QVERIFY(menuBar);
        const QSize bar(0, menuBar->sizeHint().height());
        QVERIFY(bar.height() > 0);
        QCOMPARE(main->size(), QSize(1100, 780) + bar);
        QCOMPARE(main->minimumSize(), QSize(760, 560) + bar);
        QVERIFY(!QApplication::quitOnLastWindowClosed());

        // Before set-up the first-run flow, here resumed past its first step; after it the console.
        RootView *root = main->rootView();
        shell.showMainWindow();
        QTRY_COMPARE(root->size(), QSize(1100, 780));
        QPointer<OnboardingView> flow = qobject_cast<OnboardingView *>(root->firstRun());
        QVERIFY(flow);
        QCOMPARE(flow->step(), OnboardingFlow::Step::microphone);
        QTRY_VERIFY(flow->isVisible());
        QVERIFY(!root->showsConsole());
        flow->next();
        QTRY_VERIFY(root->showsConsole());
        QVERIFY(rig.model().profile().setupDone);
        QTRY_VERIFY(!flow);
        QVERIFY(!root->firstRun());
        QVERIFY(qobject_cast<MainView *>(root->console()));
        QVERIFY(root->console()->isVisible());

        // Another view takes the console's place. A sign-out brings a new flow, at its first step.
        auto *console = new QLabel(QStringLiteral("the console"));
        root->setConsole(console);
        QTRY_VERIFY(console->isVisible());
        rig.model().signOut();
        QTRY_VERIFY(!console->isVisible());
        flow = qobject_cast<OnboardingView *>(root->firstRun());
        QVERIFY(flow);
        QTRY_VERIFY(flow->isVisible());
        QCOMPARE(flow->step(), OnboardingFlow::Step::welcome);
    }

    // Signed out (from the settings window) while the first-run flow is on screen past its first
    // step: a fresh flow starts at welcome, never one that finishes set-up without a link.
    void signOutDuringTheFlowStartsItAfresh()
    {
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        Preferences::onboardingStep.set(QStringLiteral("languages"));
        ModelRig rig;
        AppShell shell(rig.model());
        RootView *root = shell.mainWindow()->rootView();
        shell.showMainWindow();
        QPointer<OnboardingView> flow = qobject_cast<OnboardingView *>(root->firstRun());
        QVERIFY(flow);
        QCOMPARE(flow->step(), OnboardingFlow::Step::languages);
        QTRY_VERIFY(flow->isVisible());

        rig.model().signOut();
        QTRY_VERIFY(!flow);
        auto *fresh = qobject_cast<OnboardingView *>(root->firstRun());
        QVERIFY(fresh);
        QCOMPARE(fresh->step(), OnboardingFlow::Step::welcome);
        QTRY_VERIFY(fresh->isVisible());
        QVERIFY(!root->showsConsole());
    }

    // The window's commands: "About Vorlune" names the build, "Check for Updates…" and "Quit Vorlune"
    // (Ctrl+Q) are the tray's commands, "Settings…" (Ctrl+,) opens the settings window.
    void mainWindowMenu()
    {
        ModelRig rig;
        AppShell shell(rig.model());
        auto *menuBar = shell.mainWindow()->findChild<MainMenuBar *>();
        QVERIFY(menuBar);
        const QList<QAction *> menus = menuBar->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first()->text(), QStringLiteral("Vorlune"));
        QMenu *application = menus.first()->menu();
        QVERIFY(application);
        QCOMPARE(entries(*application),
                 QStringList({QStringLiteral("About Vorlune"), QStringLiteral("--"), QStringLiteral("[Check for Updates…]"),
                              QStringLiteral("--"), QStringLiteral("Settings…"), QStringLiteral("--"),
                              QStringLiteral("Quit Vorlune")}));
        QAction *checkForUpdates = application->actions().at(2);
        QVERIFY(shell.trayMenu()->actions().contains(checkForUpdates));
        QAction *quit = application->actions().last();
        QCOMPARE(quit, shell.quitAction());
        QVERIFY(shell.trayMenu()->actions().contains(quit));
        QVERIFY(quit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));

        shell.showMainWindow();
        menuBar->aboutAction()->trigger();
        QTRY_VERIFY(menuBar->aboutBox() && menuBar->aboutBox()->isVisible());
        QMessageBox *about = menuBar->aboutBox();
        QCOMPARE(about->windowTitle(), QStringLiteral("About Vorlune"));
        QCOMPARE(about->text(), QStringLiteral("Vorlune"));
        QVERIFY(!QStringLiteral(VORLUNE_VERSION).isEmpty());
        QCOMPARE(about->informativeText(), QStringLiteral("Version " VORLUNE_VERSION " (" VORLUNE_BUILD ")"));
        QVERIFY(!QApplication::activeModalWidget()); // the console stays usable

        // Asking again brings the same box forward.
        menuBar->aboutAction()->trigger();
        QCOMPARE(menuBar->aboutBox(), about);
        QCOMPARE(shell.mainWindow()->findChildren<QMessageBox *>().size(), 1);
        about->close();
        QTRY_VERIFY(!menuBar->aboutBox());

        QVERIFY(menuBar->settingsAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Comma)));
        shell.mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shell.mainWindow()));
        QTest::keyClick(shell.mainWindow(), Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(shell.settingsWindow() && shell.settingsWindow()->isVisible());
        shell.settingsWindow()->close();
    }

    // Nothing of the settings window exists until it is first opened, and a pane is built when its
    // tab is first shown: the engine's first answers bring no glossary read and no pane follows
    // the poll. The General pane reads the login item then, so it shows what set-up just turned on.
    void settingsBuiltWhenFirstShown()
    {
        LoginItem::set(false);
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        Preferences::onboardingStep.set(QStringLiteral("microphone"));
        ModelRig rig;
        AppShell shell(rig.model());
        shell.showMainWindow();
        shell.launch();
        WAIT_RUNNING(rig.engine());
        const auto statusPolls = [] {
            qsizetype polls = 0;
            for (const QJsonObject &request : StandinEngine::requests())
                polls += request.value(QStringLiteral("path")).toString() == QLatin1String("api/status");
            return polls;
        };
        QTRY_VERIFY(statusPolls() >= 3);
        const auto glossaryReads = [] { return engineRequests().filter(QStringLiteral("GET api/glossary")).size(); };
        QVERIFY(!shell.settingsWindow());
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY(window->findChildren<SettingsView *>().isEmpty());
        QCOMPARE(glossaryReads(), 0);

        // Set-up ends in this run and turns login at start-up on.
        RootView *root = shell.mainWindow()->rootView();
        auto *flow = qobject_cast<OnboardingView *>(root->firstRun());
        QVERIFY(flow);
        QTRY_VERIFY(flow->isVisible());
        flow->next();
        QTRY_VERIFY(root->showsConsole());
        QVERIFY(LoginItem::isOn());
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(statusPolls() >= 6);
        QCOMPARE(glossaryReads(), 0);

        rig.model().openSettings(SettingsPage::general);
        SettingsWindow *window = shell.settingsWindow();
        QVERIFY(window && window->isVisible());
        SettingsView *view = window->view();
        QCOMPARE(view->currentPage(), SettingsPage::general);
        auto *general = qobject_cast<GeneralSettings *>(view->pane(SettingsPage::general));
        QVERIFY(general);
        QVERIFY(general->isVisible());
        auto *atLogin = general->findChild<QCheckBox *>(QStringLiteral("openAtLogin"));
        QVERIFY(atLogin);
        QVERIFY(atLogin->isChecked());
        for (SettingsPage page : view->pages()) {
            if (page != SettingsPage::general)
                QVERIFY2(!view->pane(page), qPrintable(SettingsPages::tag(page)));
        }
        QTRY_VERIFY(statusPolls() >= 9);
        QCOMPARE(glossaryReads(), 0);

        // Its tab chosen, the Glossary pane is built and reads the glossary.
        view->tabs()->setCurrentIndex(int(view->pages().indexOf(SettingsPage::glossary)));
        QVERIFY(qobject_cast<GlossarySettings *>(view->pane(SettingsPage::glossary)));
        QTRY_COMPARE(glossaryReads(), 1);
        QVERIFY(!view->pane(SettingsPage::congregation));
    }

    void mainWindowVisibilityReachesTheModel()
    {
        ModelRig rig;
        AppShell shell(rig.model());
        QVERIFY(!rig.model().mainWindowVisible());
        shell.showMainWindow();
        QTRY_VERIFY(rig.model().mainWindowVisible());
        shell.mainWindow()->close();
        QTRY_VERIFY(!rig.model().mainWindowVisible());
        shell.showMainWindow();
        QTRY_VERIFY(rig.model().mainWindowVisible());
    }

    // The model opens the settings window, also before the main window was ever shown; each opening
    // refreshes billing.
    void settingsOpenFromTheModelAndRefreshBilling()
    {
        setUpProfile();
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        ModelRig rig;
        AppShell shell(rig.model());

        const QString billing = QStringLiteral("GET /api/vl/billing");
        hub.clearRequests();
        rig.model().openSettings();
        QVERIFY(shell.settingsWindow()->isVisible());
        QCOMPARE(shell.settingsWindow()->windowTitle(), QStringLiteral("Settings"));
        QTRY_COMPARE(hub.requests(billing).size(), 1);
        QTRY_VERIFY(rig.model().billing().has_value());

        // Opening it again while it is open only brings it forward.
        rig.model().openSettings();
        QTest::qWait(200);
        QCOMPARE(hub.requests(billing).size(), 1);

        shell.settingsWindow()->close();
        rig.model().openSettings();
        QTRY_COMPARE(hub.requests(billing).size(), 2);
    }

    void trayMenuFollowsTheModel()
    {
        ModelRig rig;
        AppModel &model = rig.model();
        AppShell shell(model);
        TrayMenu &menu = *shell.trayMenu();
        TrayIcon icon(model, &menu);

        // Before set-up only the window, the updates and quitting are offered.
        const QStringList always{QStringLiteral("Open Vorlune"), QStringLiteral("[Check for Updates…]"),
                                 QStringLiteral("Quit Vorlune")};
        QCOMPARE(entries(menu), always);

        // Set up, with the engine not running yet: Start is offered but disabled.
        setUpProfile();
        seedReady();
        model.setProfile(Profile::load());
        QTRY_COMPARE(entries(menu),
                     QStringList({QStringLiteral("[Not translating]"), QStringLiteral("[Start]"), QStringLiteral("--")})
                         + always);

        // Running and ready: Start is enabled. The updater offers no check on this system.
        QAction *startStop = menu.startStopAction();
        shell.launch();
        QVERIFY(shell.updater());
        QVERIFY(!shell.updater()->canCheck());
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY_WITH_TIMEOUT(model.canStart(), 15000);
        QTRY_VERIFY(startStop->isEnabled());
        QCOMPARE(startStop->text(), QStringLiteral("Start"));
        QCOMPARE(icon.symbol(), QStringLiteral("waveform.circle"));

        // Start from the menu; the menu's entries are the same objects, their texts follow.
        const QList<QAction *> before = menu.actions();
        startStop->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(model.meetingRunning(), 15000);
        QTRY_COMPARE(menu.statusAction()->text(), QStringLiteral("Translating \u00b7 0 listeners"));
        QCOMPARE(startStop->text(), QStringLiteral("Stop"));
        QVERIFY(startStop->isEnabled());
        QCOMPARE(icon.symbol(), QStringLiteral("waveform.circle.fill"));
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"),
              QJsonObject{{QStringLiteral("engine"),
                           QJsonObject{{QStringLiteral("client"),
                                        QJsonObject{{QStringLiteral("listeners"),
                                                     QJsonObject{{QStringLiteral("stream"), 0},
                                                                 {QStringLiteral("captions"), 1}}}}}}}}}});
        QTRY_COMPARE(menu.statusAction()->text(), QStringLiteral("Translating \u00b7 1 listener"));
        QCOMPARE(menu.actions(), before);

        // Sharing on this network, the phones on this network count, as in the main window.
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"),
              QJsonObject{
                  {QStringLiteral("listeners"), QJsonObject{{QStringLiteral("stream"), 0}, {QStringLiteral("captions"), 7}}},
                  {QStringLiteral("engine"),
                   QJsonObject{
                       {QStringLiteral("client"),
                        QJsonObject{{QStringLiteral("listeners"),
                                     QJsonObject{{QStringLiteral("stream"), 0}, {QStringLiteral("captions"), 1}}}}}}}}}});
        runTask(model.setSharing(true));
        QTRY_VERIFY(model.localSharing());
        QTRY_COMPARE(menu.statusAction()->text(), QStringLiteral("Translating \u00b7 7 listeners"));
        QCOMPARE(model.listeners(), 7);

        // Stop from the menu asks nothing.
        const qsizetype seen = StandinEngine::requests().size();
        startStop->trigger();
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(posts(seen).join(u'\n').contains(QStringLiteral("POST api/stop")));
        QTRY_VERIFY_WITH_TIMEOUT(!model.meetingRunning(), 15000);
        QTRY_COMPARE(menu.statusAction()->text(), QStringLiteral("Not translating"));
        QCOMPARE(startStop->text(), QStringLiteral("Start"));
        QCOMPARE(icon.symbol(), QStringLiteral("waveform.circle"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A termination signal ends the application in order, even during a meeting: no alert, the
    // engine stopped before the loop returns.
    void terminationSignalStopsTheEngine_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignalStopsTheEngine()
    {
        QFETCH(int, signalNumber);
        pretendMeeting();
        ModelRig rig;
        AppShell shell(rig.model());
        shell.launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY(rig.model().meetingRunning());
        const qint64 pid = lastEnginePid();
        QVERIFY(pid > 0 && !processGone(pid));

        // Watched until the shell is gone: the watch outlives this test's frame.
        const auto alertSeen = std::make_shared<bool>(false);
        const QPointer<QuitGuard> guard = shell.quitGuard();
        const int code = runApplication([&] {
            poll([guard, alertSeen] {
                if (!guard)
                    return true;
                *alertSeen = *alertSeen || guard->alert();
                return false;
            });
            ::raise(signalNumber);
        });
        QCOMPARE(code, 0);
        QVERIFY(!*alertSeen);
        QCOMPARE(rig.engine().state(), Engine::State::stopped());
        QVERIFY(processGone(pid));
        QVERIFY(!QFile::exists(AppPaths::support() + QStringLiteral("/engine.pid")));
    }

    // "Quit Vorlune", from the menus (the tray's and the window's are one command) or with Ctrl+Q in
    // the main window: the quit guard applies either way.
    void quitFromTheMenu_data()
    {
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<bool>("meeting");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quitsAtAnswer");
        QTest::newRow("menu, no meeting: quits without asking") << false << false << QString() << true;
        QTest::newRow("menu, meeting, Stop and Quit") << false << true << QStringLiteral("Stop and Quit") << true;
        QTest::newRow("menu, meeting, Keep Translating") << false << true << QStringLiteral("Keep Translating") << false;
        QTest::newRow("Ctrl+Q, meeting, Stop and Quit") << true << true << QStringLiteral("Stop and Quit") << true;
        QTest::newRow("Ctrl+Q, meeting, Keep Translating") << true << true << QStringLiteral("Keep Translating") << false;
    }
    void quitFromTheMenu()
    {
        QFETCH(bool, shortcut);
        QFETCH(bool, meeting);
        QFETCH(QString, answer);
        QFETCH(bool, quitsAtAnswer);
        if (meeting)
            pretendMeeting();
        ModelRig rig;
        AppShell shell(rig.model());
        shell.launch();
        WAIT_RUNNING(rig.engine());
        QTRY_COMPARE(rig.model().meetingRunning(), meeting);
        const qint64 pid = lastEnginePid();

        bool windowClosedAndStillRunning = false;
        bool asked = false;
        QWidget *alertParent = nullptr;
        bool keptTranslating = false;
        const int code = runApplication([&] {
            // Closing the window does not quit.
            shell.showMainWindow();
            shell.mainWindow()->close();
            QTimer::singleShot(200, qApp, [&] {
                windowClosedAndStillRunning = true;
                if (shortcut) {
                    shell.showMainWindow();
                    poll([&] {
                        if (!shell.mainWindow()->isActiveWindow())
                            return false;
                        QTest::keyClick(shell.mainWindow(), Qt::Key_Q, Qt::ControlModifier);
                        return true;
                    });
                } else {
                    shell.quitAction()->trigger();
                }
                if (!meeting)
                    return;
                poll([&] {
                    QMessageBox *alert = shell.quitGuard()->alert();
                    if (!alert || !alert->isVisible())
                        return false;
                    asked = true;
                    alertParent = alert->window();
                    press(alert, answer);
                    if (!quitsAtAnswer) {
                        // Still translating a while later; then the application is ended by a signal.
                        QTimer::singleShot(300, qApp, [&] {
                            keptTranslating = rig.engine().state() == Engine::State::running() && !processGone(pid)
                                && !shell.quitGuard()->alert();
                            ::raise(SIGTERM);
                        });
                    }
                    return true;
                });
            });
        });
        QCOMPARE(code, 0);
        QVERIFY(windowClosedAndStillRunning);
        QCOMPARE(asked, meeting);
        // Inside the main window, which comes forward for it also when the quit comes from the tray
        // with the window closed.
        QCOMPARE(alertParent, meeting ? static_cast<QWidget *>(shell.mainWindow()) : nullptr);
        QCOMPARE(keptTranslating, !quitsAtAnswer);
        QCOMPARE(rig.engine().state(), Engine::State::stopped());
        QVERIFY(processGone(pid));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
