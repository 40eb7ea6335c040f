// Every step of the first-run flow, in the main window, by keyboard and by screen reader: the
// keyboard walk and the accessibility lint over each step as the operator meets it.

#include "KeychainTesting.h"
#include "ModelRig.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "WindowAudit.h"
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "base/Preferences.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/SignInStep.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

// steps() places the flow by storing its state before the window exists; the second test starts
// from the beginning and moves by key presses alone.
class TestFirstRunKeys : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    // No device token is stored here; steps() adds one only for the steps past the welcome.
    void init() { PaneWorld::fresh(hub); }

    void steps_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("ownKey");
        // On the welcome step: the way chosen ("email", "sent" once a code was sent, "code").
        QTest::addColumn<QString>("way");
        QTest::newRow("welcome") << "welcome" << false << "";
        QTest::newRow("welcome, e-mail") << "welcome" << false << "email";
        QTest::newRow("welcome, e-mail sent") << "welcome" << false << "sent";
        QTest::newRow("welcome, code from another computer") << "welcome" << false << "code";
        QTest::newRow("languages") << "languages" << false << "";
        QTest::newRow("microphone") << "microphone" << false << "";
        QTest::newRow("translation key") << "claude" << true << "";
    }
    void steps()
    {
        QFETCH(QString, step);
        QFETCH(bool, ownKey);
        QFETCH(QString, way);
        // The token and the two preferences must be stored before the rig and window are built,
        // because the flow takes its step from them when it resumes. A "welcome" row stores
        // nothing and has to arrive there by itself.
        if (step != QLatin1String("welcome")) {
            QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
            Preferences::onboardingStep.set(step);
            Preferences::onboardingOwnKey.set(ownKey);
        }
        ModelRig rig;
        MainWindow window(rig.model());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *flow = qobject_cast<OnboardingView *>(window.rootView()->firstRun());
        QVERIFY(flow);
        // The step is compared only once the flow has resumed; before that it need not be the
        // stored one.
        QTRY_VERIFY(flow->resumed());
        QCOMPARE(OnboardingFlow::rawValue(flow->step()), step);
        // On the other steps the cast gives null and the block is skipped; the plain "welcome" row
        // has an empty way and is audited with nothing chosen.
        if (auto *signIn = qobject_cast<SignInStep *>(flow->content()); signIn && !way.isEmpty()) {
            // "email" and "sent" both choose the e-mail way; "sent" then goes on to ask for a
            // code.
            signIn->choose(way == QLatin1String("code") ? SignInStep::Way::otherMac : SignInStep::Way::email);
            if (way == QLatin1String("sent")) {
                signIn->emailField()->setText(QStringLiteral("clerk@riverside.example"));
                signIn->findChild<QAbstractButton *>(QStringLiteral("send"))->click();
                // The code field shows only some time after the click, so it is polled for;
                // otherwise the "sent" row could audit the same screen as the "email" row.
                QTRY_VERIFY_WITH_TIMEOUT(signIn->codeField()->isVisible(), 20000);
            }
        }
        AUDIT_WINDOW(&window);
    }

    // A way to sign in chosen from the keyboard (Space or Return on its card) hands the keys to
    // the way's field at once.
    void aWayChosenByKeyboardTakesTheKeys_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("e-mail, Space") << "emailCard" << int(Qt::Key_Space) << "email";
        QTest::newRow("e-mail, Return") << "emailCard" << int(Qt::Key_Return) << "email";
        QTest::newRow("code, Return") << "otherMacCard" << int(Qt::Key_Return) << "code";
    }
    void aWayChosenByKeyboardTakesTheKeys()
    {
        QFETCH(QString, card);
        QFETCH(int, key);
        QFETCH(QString, field);
        ModelRig rig;
        MainWindow window(rig.model());
        window.show();
        // Waits for the window to be active, not just exposed as in steps(): without an active
        // window no widget has the keyboard focus that the loop below looks at.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *flow = qobject_cast<OnboardingView *>(window.rootView()->firstRun());
        QVERIFY(flow);
        QTRY_VERIFY(flow->resumed());
        QWidget *chosen = window.findChild<QWidget *>(card);
        // Tabs until the card has the focus, at most ten times, so a card that Tab cannot reach
        // ends in the failed comparison below and not in an endless loop.
        for (int step = 0; step < 10 && QApplication::focusWidget() != chosen; ++step)
            KeyboardWalk::type(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chosen);
        KeyboardWalk::type(&window, Qt::Key(key));
        // Both sides are evaluated again on each try, so a field that is created or focused a
        // little after the key press is still found.
        QTRY_COMPARE(QApplication::focusWidget(), window.findChild<QLineEdit *>(field));
    }
};

QTEST_MAIN(TestFirstRunKeys)
#include "tst_firstrunkeys.moc"
