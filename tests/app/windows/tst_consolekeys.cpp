// The main window's console by keyboard and by screen reader: the keyboard walk and the
// accessibility lint over the console before a meeting, during one (transcript, statistics and
// activity shown) and after it, against the stand-in engine and hub.

#include "CardTesting.h"
#include "KeychainTesting.h"
#include "ModelRig.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "WindowAudit.h"
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "ui/main/MainView.h"
#include "ui/main/sidebar/IdlePane.h"
#include "ui/main/transcript/TranscriptView.h"

#include <QAbstractButton>
#include <QApplication>

// The rig and window are built anew in the test body for each stage, which then walks the same
// path as far as its stage needs and ends in one audit.
class TestConsoleKeys : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    // QtTest runs this before each data row, so the profile, the device token and the seeded state
    // are in place before console() builds its rig.
    void init()
    {
        PaneWorld::fresh(hub);
        ModelTesting::setUpProfile();
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        ModelTesting::seedReady();
    }

    void console_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("before the meeting") << "before";
        QTest::newRow("during the meeting") << "during";
        QTest::newRow("during the meeting, with its activity") << "activity";
        QTest::newRow("after the meeting") << "after";
    }
    void console()
    {
        QFETCH(QString, stage);
        // The "after" stage counts as a meeting too: one has to be started before it can be
        // stopped.
        const bool meeting = stage != QLatin1String("before");
        StandinEngine::setBehaviour({{QStringLiteral("speed"), 20}});
        // Declared before the window so that it is destroyed after it, since the window is built
        // on the rig's model.
        ModelRig rig;
        MainWindow window(rig.model());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window opens with no control focused.
        QCOMPARE(QApplication::focusWidget(), &window);
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        auto *view = qobject_cast<MainView *>(window.rootView()->console());
        QVERIFY(view);
        if (meeting) {
            QVERIFY(runTask(rig.model().startMeeting()).finished);
            // Polled until it holds; the first half keeps the second from being asked of a null
            // transcript.
            QTRY_VERIFY_WITH_TIMEOUT(view->transcript() && view->transcript()->isVisible(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(rig.engine().chunks().size() >= 3, 20000);
        }
        if (stage == QLatin1String("activity"))
            view->transcript()->findChild<QAbstractButton *>(QStringLiteral("activityToggle"))->click();
        // The idle pane replaces the wait on the transcript here: the audit must not start while
        // the console is still changing over from the meeting.
        if (stage == QLatin1String("after")) {
            QVERIFY(runTask(rig.model().stopMeeting()).finished);
            QTRY_VERIFY_WITH_TIMEOUT(view->idlePane() && view->idlePane()->isVisible(), 20000);
        }
        AUDIT_WINDOW(&window);
    }
};

QTEST_MAIN(TestConsoleKeys)
#include "tst_consolekeys.moc"
