// The console's windows as the desktop's window manager shows them (openbox on a private X server):
// what it offers on each window's frame, the icon it shows for each, and the keys a person presses.

#include "DesktopSession.h"
#include "ModelTesting.h"
#include "ModelWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "X11Windows.h"
#include "app/AppShell.h"
#include "app/MainWindow.h"
#include "app/QuitGuard.h"
#include "app/SettingsWindow.h"
#include "core/SettingsPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QWindow>
#include <QtTest>

#include <cstdlib>
#include <memory>

using namespace ModelTesting;

namespace {
DesktopSession *desktop = nullptr;

// Qt's own requests have reached the X server.
void syncQt()
{
    auto *native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = native->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
}

class TestDesktopWindows : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<X11Windows> x11;

    // Once the window manager manages the window and everyone has handled what they were sent.
    bool managed(QWidget *window)
    {
        const auto id = xcb_window_t(window->winId());
        const QDeadlineTimer deadline(conditionDeadline);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            syncQt();
            if (!x11->windowManagerCaughtUp())
                return false;
            QCoreApplication::processEvents();
            if (!x11->atomNames(id, "_NET_WM_ALLOWED_ACTIONS").isEmpty())
                return true;
            QTest::qWait(10);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        START_MODEL_WORLD(hub, 0.05);
        x11 = std::make_unique<X11Windows>(qEnvironmentVariable("DISPLAY"));
        QVERIFY(x11->windowManagerRuns());
    }

    void init() { ModelWorld::fresh(hub); }

    // The quit alert is no window of its own, which the window manager would offer to minimise
    // (taking the main window along and leaving nothing of the console on screen) or maximise: it
    // is asked inside the main window, which comes forward for it however the operator left it.
    void quitAlertIsAskedInsideTheMainWindow_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("shown") << QStringLiteral("shown");
        QTest::newRow("closed") << QStringLiteral("closed");
        QTest::newRow("minimised") << QStringLiteral("minimised");
    }
    void quitAlertIsAskedInsideTheMainWindow()
    {
        QFETCH(QString, left);
        setUpProfile();
        ModelRig rig;
        AppShell shell(rig.model());
        MainWindow *main = shell.mainWindow();
        shell.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(managed(main));
        const auto id = xcb_window_t(main->winId());
        if (left == QLatin1String("closed")) {
            x11->close(id);
            QTRY_VERIFY(!main->isVisible());
        } else if (left == QLatin1String("minimised")) {
            main->showMinimized();
            QTRY_VERIFY(x11->atomNames(id, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_HIDDEN")));
        }

        QuitGuard guard([] { return true; });
        guard.setWindow(main);
        bool quit = false;
        connect(&guard, &QuitGuard::quitConfirmed, this, [&quit] { quit = true; });
        guard.requestQuit();
        QMessageBox *alert = guard.alert();
        QVERIFY(alert);
        QCOMPARE(alert->window(), main);
        QVERIFY(managed(main));
        const auto shownId = xcb_window_t(main->winId());
        QTRY_VERIFY(!x11->atomNames(shownId, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_HIDDEN")));
        QTRY_COMPARE(x11->activeWindow(), shownId);
        // No other window of the console is on screen.
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(window == main || !window->isVisible(), qPrintable(window->objectName()));

        // Escape, pressed as a person presses it, keeps translating.
        QTRY_VERIFY(alert->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(x11->key(QStringLiteral("Escape")));
        QTRY_VERIFY(!guard.alert());
        QVERIFY(!quit);
        QVERIFY(main->isVisible());
    }
};

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    DesktopSession session(DesktopSession::Kind::X11, QSize(1280, 800));
    if (const QString error = session.start(); !error.isEmpty()) {
        std::fprintf(stderr, "FAIL!  : the desktop did not start: %s\n", qPrintable(error));
        return 1;
    }
    desktop = &session;
    QApplication app(argc, argv);
    TestDesktopWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopwindows.moc"
