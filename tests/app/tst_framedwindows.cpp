// The console's windows on a desktop that frames them: openbox on a private X server, or a headless
// weston, of the screen size VORLUNE_TEST_DESKTOP names. Where the window manager put each frame
// is read from the X server, or from weston's scene graph, never from Qt.

#include "DesktopSession.h"
#include "ModelTesting.h"
#include "ModelWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "WestonScene.h"
#include "X11Windows.h"
#include "app/AppShell.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "core/SettingsPage.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <cstdlib>
#include <memory>

using namespace ModelTesting;

namespace {
DesktopSession *desktop = nullptr;

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Qt's own requests have reached the X server.
void syncQt()
{
    auto *native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = native->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
}

class TestFramedWindows : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<X11Windows> x11;

    bool onX11() const { return desktop->kind() == DesktopSession::Kind::X11; }

    // Where windows may be whole: the screen, below weston's panel.
    QRect screenArea()
    {
        const QRect screen(QPoint(0, 0), desktop->screen());
        if (onX11())
            return screen;
        WestonScene scene;
        if (!scene.read())
            return {};
        const QRect panel = scene.panel();
        return screen.adjusted(0, panel.isValid() ? panel.bottom() + 1 : 0, 0, 0);
    }

    // The window's frame where the desktop shows it, once the window, the window manager and the
    // compositor are done with it: the same in two rounds after each has handled what it was sent.
    QRect settledFrame(QWidget *window)
    {
        QRect last;
        const QDeadlineTimer deadline(conditionDeadline);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QRect now;
            if (onX11()) {
                syncQt();
                if (!x11->windowManagerCaughtUp())
                    return {};
                QCoreApplication::processEvents();
                const auto id = xcb_window_t(window->winId());
                // Framed, and Qt has taken in where its window is.
                if (x11->hasFrameExtents(id) && x11->frame(id) != x11->client(id) && x11->client(id) == window->geometry())
                    now = x11->frame(id);
            } else {
                WestonScene scene;
                const QList<QRect> shown = scene.read() ? scene.windows(window->windowTitle()) : QList<QRect>();
                // The surface committed at the window's size, with its decorations.
                const QSize surface = window->size().grownBy(window->windowHandle()->frameMargins());
                if (shown.size() == 1 && shown.constFirst().size() == surface)
                    now = shown.constFirst();
            }
            if (now.isValid() && now == last)
                return now;
            last = now;
            QTest::qWait(10);
        }
        return {};
    }

    void verifyWhollyOnScreen(QWidget *window, const char *what)
    {
        const QRect area = screenArea();
        const QRect frame = settledFrame(window);
        QVERIFY2(frame.isValid(), what);
        QVERIFY2(area.contains(frame),
                 qPrintable(QStringLiteral("%1: frame %2 on %3 (%4)")
                                .arg(QLatin1String(what), describe(frame), describe(area), desktop->name())));
        // The controls at its edges can be reached.
        for (const char *name : {"startButton", "settingsButton", "printSign", "testSentence"}) {
            const auto *control = window->findChild<QWidget *>(QLatin1String(name));
            if (!control || !control->isVisible())
                continue;
            const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
            QVERIFY2(window->rect().contains(inWindow), name);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        START_MODEL_WORLD(hub, 0.05);
        if (onX11()) {
            x11 = std::make_unique<X11Windows>(qEnvironmentVariable("DISPLAY"));
            QVERIFY(x11->windowManagerRuns());
        }
    }

    void init() { ModelWorld::fresh(hub); }

    // Each window at its first showing and shown again, as the operator left it.
    void windowsOpenWhollyOnScreen()
    {
        setUpProfile();
        ModelRig rig;
        AppShell shell(rig.model());
        MainWindow *main = shell.mainWindow();
        shell.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        verifyWhollyOnScreen(main, "main window, first shown");

        rig.model().openSettings(SettingsPage::general);
        SettingsWindow *settings = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        verifyWhollyOnScreen(settings, "settings, first shown");

        for (QWidget *window : {static_cast<QWidget *>(main), static_cast<QWidget *>(settings)}) {
            const QSize size = window->size();
            window->close();
            QTRY_VERIFY(!window->isVisible());
            if (window == main)
                shell.showMainWindow();
            else
                rig.model().openSettings(SettingsPage::general);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            verifyWhollyOnScreen(window, "shown again");
            QCOMPARE(window->size(), size);
        }
    }

    // The operator drags a window half off the screen: it stays where it was dropped; closed and
    // shown again, it comes back wholly on the screen, at the size it had.
    void draggedWindowComesBackWhollyOnScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main") << QStringLiteral("main");
        QTest::newRow("settings") << QStringLiteral("settings");
    }
    void draggedWindowComesBackWhollyOnScreen()
    {
        if (!onX11())
            QSKIP("a Wayland client cannot be dragged from outside here");
        QFETCH(QString, window);
        setUpProfile();
        ModelRig rig;
        AppShell shell(rig.model());
        const auto open = [&]() -> QWidget * {
            if (window == QLatin1String("main")) {
                shell.showMainWindow();
                return shell.mainWindow();
            }
            rig.model().openSettings(SettingsPage::general);
            return shell.settingsWindow();
        };
        QWidget *shown = open();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QRect placed = settledFrame(shown);
        QVERIFY(placed.isValid());
        const QSize size = shown->size();

        // By its title bar, to where half of it is past the lower right corner.
        const QPoint grip(placed.center().x(), placed.top() + 8);
        const QRect screen(QPoint(0, 0), desktop->screen());
        const QPoint drop = grip + (screen.bottomRight() - placed.center());
        QVERIFY(x11->drag(grip, drop));
        const QRect dropped = settledFrame(shown);
        QVERIFY2(!screen.contains(dropped) && dropped.intersects(screen),
                 qPrintable(QStringLiteral("dropped at %1").arg(describe(dropped))));
        QVERIFY2(dropped.topLeft() - placed.topLeft() == drop - grip,
                 qPrintable(QStringLiteral("dropped at %1, placed at %2").arg(describe(dropped), describe(placed))));

        x11->close(xcb_window_t(shown->winId()));
        QTRY_VERIFY(!shown->isVisible());
        QCOMPARE(open(), shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        verifyWhollyOnScreen(shown, "shown again after the drag");
        QCOMPARE(shown->size(), size);
    }
};

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    QString error;
    std::unique_ptr<DesktopSession> session = DesktopSession::fromEnvironment(&error);
    if (session)
        error = session->start();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "FAIL!  : the desktop did not start: %s\n", qPrintable(error));
        return 1;
    }
    desktop = session.get();
    QApplication app(argc, argv);
    TestFramedWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_framedwindows.moc"
