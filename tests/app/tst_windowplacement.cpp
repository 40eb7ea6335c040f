/*
 * Checks window placement on two levels. The geometry functions of WindowPlacement are run on
 * tables of rectangles without any window; then an AppShell around a ModelRig shows the real main
 * and settings windows on the screens of the test's set. In those tests the pointer is moved
 * first, because it decides the screen, and the window is waited for before its frame is measured,
 * as decorations count towards what must fit. The hub is shared by the tests and made fresh before
 * each of them.
 */
#include "ModelTesting.h"
#include "ModelWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "app/AppShell.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "core/SettingsPage.h"
#include "ui/kit/WindowPlacement.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace ModelTesting;

namespace {
// Null when the screen set has no such name, which is also how initTestCase() notices that the
// test runs on the wrong platform.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// For failure messages: a rectangle at 90,22 of 1100 by 773 reads "90,22 1100x773".
QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
}

// The windows open on the screen the pointer is on (side by side here, as the test's screen set
// lays them out), at their size where it has room, smaller where it has not, and wholly on it.
class TestWindowPlacement : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here stops the whole run, so the later tests may use the named screens without
        // finding them missing.
        QVERIFY2(screenNamed(QStringLiteral("projector")),
                 "the test runs on the offscreen platform with the screens of fixtures/screens.json");
        START_MODEL_WORLD(hub, 0.05);
    }

    void init() { ModelWorld::fresh(hub); }

    // The wanted size is first raised to the minimum, then cut to the room, each direction by
    // itself. 1100x800 in 1276x716 gives 1100x716; 500x400 is raised to 760x580. Where the two
    // rules clash the room wins: 636x476 is returned although it is below the minimum.
    void fitted_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::newRow("room to spare") << QSize(1100, 800) << QSize(760, 580) << QSize(1916, 1076) << QSize(1100, 800);
        QTest::newRow("too tall") << QSize(1100, 800) << QSize(760, 580) << QSize(1276, 716) << QSize(1100, 716);
        QTest::newRow("too wide and tall") << QSize(1100, 800) << QSize(760, 580) << QSize(1020, 764) << QSize(1020, 764);
        QTest::newRow("smaller than the minimum") << QSize(1100, 800) << QSize(760, 580) << QSize(636, 476) << QSize(636, 476);
        QTest::newRow("below the minimum asked") << QSize(500, 400) << QSize(760, 580) << QSize(1916, 1076) << QSize(760, 580);
    }
    void fitted()
    {
        QFETCH(QSize, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        QCOMPARE(WindowPlacement::fitted(wanted, minimum, room), size);
    }

    void inside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("placed");
        // Starts at x 1920, so code that takes a screen's origin for 0,0 fails. inside() writes
        // the same rectangle out again; change both together.
        const QRect area(1920, 0, 1280, 720);
        QTest::newRow("already inside") << QRect(2000, 10, 600, 520) << QRect(2000, 10, 600, 520);
        // The frame would end at 240 + 520 = 760, 40 past the area's 720, so it moves up to 200.
        // Likewise 3000 + 600 = 3600 is 400 past the right edge at 3200, which gives 2600.
        QTest::newRow("below the bottom edge") << QRect(2000, 240, 600, 520) << QRect(2000, 200, 600, 520);
        QTest::newRow("past the right edge") << QRect(3000, 0, 600, 520) << QRect(2600, 0, 600, 520);
        QTest::newRow("above and left") << QRect(1800, -30, 600, 520) << QRect(1920, 0, 600, 520);
        // A frame that cannot fit keeps its size and goes to the top left corner, so that the
        // overhang is at the right and bottom and the title stays in reach.
        QTest::newRow("larger than the area") << QRect(2100, 100, 1300, 800) << QRect(1920, 0, 1300, 800);
        QTest::newRow("exactly the area") << area << area;
    }
    void inside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, placed);
        QCOMPARE(WindowPlacement::inside(frame, QRect(1920, 0, 1280, 720)), placed);
    }

    // The frame placed on a screen: its decorations and, where the platform reports a whole output
    // as available (Wayland), a panel's room are left free, so that its bottom row can be reached.
    void placedFrame_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("panelsLeftOut");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");
        QTest::addColumn<bool>("centre");
        QTest::addColumn<QRect>("placed");
        // One pixel taller than the tallest screen used in the first-shown rows, so their height
        // is always cut to what the frame and the panel leave.
        const QSize main(1100, 801);
        const QMargins decorations(3, 30, 3, 3);
        const int panel = WindowPlacement::panelRoom;
        // Centred with its frame: 1100 + 3 + 3 = 1106 leaves 174 of 1280, half of it is 87, and
        // the left decoration puts the client at 90. The panel's room is taken from the top only,
        // so the client's bottom is at 797 and the frame's at 800.
        QTest::newRow("Wayland 1280x800, first shown")
            << QRect(0, 0, 1280, 800) << false << decorations << QRect(QPoint(), main) << true
            << QRect(90, panel + 30, 1100, 800 - panel - 33);
        QTest::newRow("Wayland 1024x768, first shown")
            << QRect(0, 0, 1024, 768) << false << decorations << QRect(QPoint(), main) << true
            << QRect(3, panel + 30, 1018, 768 - panel - 33);
        QTest::newRow("Wayland, decorations not drawn yet")
            << QRect(0, 0, 1024, 768) << false << WindowPlacement::typicalFrame << QRect(QPoint(), main) << true
            << QRect(QPoint(8, panel + 40), QSize(1024, 768 - panel).shrunkBy(WindowPlacement::typicalFrame));
        QTest::newRow("X11 work area without a panel, openbox's frame")
            << QRect(0, 0, 1280, 800) << true << QMargins(1, 22, 1, 5) << QRect(QPoint(), main) << true
            << QRect(90, 22, 1100, 773);
        // Not centred, only pushed back: x becomes 1366 - 1 - 800 = 565 and y becomes 768 - 5 -
        // 600 = 163, with the size unchanged.
        QTest::newRow("shown again past the lower right corner")
            << QRect(0, 0, 1366, 768) << true << QMargins(1, 22, 1, 5) << QRect(900, 500, 800, 600) << false
            << QRect(565, 163, 800, 600);
        // The client itself is inside the screen at y 10, but its 22 pixel title would start at
        // -12, so the client moves down to 22.
        QTest::newRow("shown again on a second screen, title above it")
            << QRect(1920, 0, 1024, 768) << true << QMargins(1, 22, 1, 5) << QRect(2000, 10, 800, 600) << false
            << QRect(2000, 22, 800, 600);
    }
    void placedFrame()
    {
        QFETCH(QRect, available);
        QFETCH(bool, panelsLeftOut);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        QFETCH(bool, centre);
        QFETCH(QRect, placed);
        const QRect area = WindowPlacement::usable(available, panelsLeftOut);
        // The rectangles passed in and returned are the client's, without decorations.
        // QWIDGETSIZE_MAX is Qt's value for no maximum size.
        const WindowPlacement::Placed result = WindowPlacement::place(
            client, QSize(760, 582), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), frame, area, centre);
        QCOMPARE(result.client, placed);
        // Holds for every row apart from the expected numbers: the client with its frame added
        // back must not leave the usable area.
        QVERIFY2(area.contains(result.client.marginsAdded(frame)), qPrintable(describe(result.client)));
        if (!panelsLeftOut)
            QCOMPARE(area.top(), available.top() + WindowPlacement::panelRoom);
    }

    void windowsFitTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *name : {"wide", "laptop", "projector", "office", "tiny"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void windowsFitTheScreen()
    {
        QFETCH(QString, screen);
        QScreen *target = screenNamed(screen);
        QVERIFY(target);
        const QRect area = target->availableGeometry();
        // Must come before the shell shows anything, since the pointer's position at that moment
        // chooses the screen.
        QCursor::setPos(area.center());
        setUpProfile();
        ModelRig rig;
        AppShell shell(rig.model());

        MainWindow *main = shell.mainWindow();
        // Read before the window is shown, because showing it on a small screen may lower the
        // minimum, and the checks below need the original.
        const QSize minimum = main->minimumSize();
        const int bar = main->findChild<QMenuBar *>()->sizeHint().height();
        shell.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Read only after the window is exposed; before that the platform may not know the margins
        // yet.
        const QMargins frame = main->windowHandle()->frameMargins();
        const QSize room = area.size().shrunkBy(frame);
        QVERIFY2(area.contains(main->frameGeometry()), qPrintable(describe(main->frameGeometry())));
        QCOMPARE(main->screen(), target);
        // Its first size where there is room for it, else all the room there is; never below its
        // minimum where there is room for that.
        QCOMPARE(main->size(), QSize(1100, 780 + bar).boundedTo(room));
        // Both directions must fit for the minimum to stay untouched. Otherwise only the direction
        // that lacks room is lowered: a minimum of 760x582 in a room of 1020x500 would become
        // 760x500.
        if (minimum.width() <= room.width() && minimum.height() <= room.height())
            QCOMPARE(main->minimumSize(), minimum);
        else
            QCOMPARE(main->minimumSize(), minimum.boundedTo(room));
        // The top bar's ends can be reached.
        for (const char *name : {"startButton", "settingsButton"}) {
            const auto *control = main->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(control && control->isVisible(), name);
            // Mapped to global coordinates, because the area is the screen's place on the whole
            // desktop and not relative to the window.
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(area.contains(onScreen), qPrintable(QLatin1String(name) + u' ' + describe(onScreen)));
        }

        rig.model().openSettings(SettingsPage::general);
        SettingsWindow *settings = shell.settingsWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QCOMPARE(settings->screen(), target);
        const QRect placed = settings->frameGeometry();
        // The margins measured on the main window are used for the settings window too, which
        // assumes both get the same decorations.
        if (settings->width() + frame.left() + frame.right() <= area.width()
            && settings->height() + frame.top() + frame.bottom() <= area.height())
            QVERIFY2(area.contains(placed), qPrintable(describe(placed)));
        else // Too large for the screen: its top left corner, with the title, stays on it.
            QCOMPARE(placed.topLeft(), area.topLeft());
    }

    // A window shown again after it was moved partly off its screen comes back wholly onto it,
    // with the size it was given.
    void reopenedWindowComesBackOnScreen()
    {
        QScreen *target = screenNamed(QStringLiteral("laptop"));
        const QRect area = target->availableGeometry();
        QCursor::setPos(area.center());
        ModelRig rig;
        AppShell shell(rig.model());
        MainWindow *main = shell.mainWindow();
        shell.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->resize(900, 600);
        // Leaves about 300 by 200 pixels of the window on the screen, the rest hanging over the
        // lower right corner.
        main->move(area.right() - 300, area.bottom() - 200);
        main->hide();
        shell.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The window has room on this screen, so coming back may change its position but not its
        // size.
        QCOMPARE(main->size(), QSize(900, 600));
        QVERIFY2(area.contains(main->frameGeometry()), qPrintable(describe(main->frameGeometry())));
    }

    void settingsCloseWithTheKeyboard_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
    }
    void settingsCloseWithTheKeyboard()
    {
        QFETCH(QKeyCombination, keys);
        QCursor::setPos(screenNamed(QStringLiteral("wide"))->availableGeometry().center());
        ModelRig rig;
        AppShell shell(rig.model());
        rig.model().openSettings(SettingsPage::general);
        SettingsWindow *settings = shell.settingsWindow();
        // Active, not merely exposed: the focus widget asked for next exists only in the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(settings));
        // Falls back to the window when nothing in it has the focus, since a key click needs a
        // widget to go to.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : settings;
        QTest::keyClick(focused, keys.key(), keys.keyboardModifiers());
        QTRY_VERIFY(!settings->isVisible());

        // It opens again as it was.
        rig.model().openSettings(SettingsPage::general);
        // Uses the pointer taken before closing, so closing must only hide the settings window;
        // one deleted on close would leave it dangling here.
        QVERIFY(QTest::qWaitForWindowExposed(settings));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
