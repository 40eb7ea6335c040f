/*
 * Drives a QuitGuard built around a callback that tells whether a meeting is running, and counts
 * its quitConfirmed signals with a spy. A request either confirms the quit at once or leaves an
 * alert open, which the tests then answer by button, key or closing. With no window set, the alert
 * is the application's active modal widget, which openAlert() finds. When setWindow() is called
 * before the request, the alert is a child of that window and not modal, so it is reached through
 * guard.alert() instead.
 */
#include "TestEnvironment.h"
#include "app/QuitGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {
// Null while nothing modal is open, and also when the modal widget is not a message box, so
// callers wait for it with QTRY_VERIFY before they use it.
QMessageBox *openAlert()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// Matches the whole label exactly, so a renamed button or an added "&" mnemonic gives null here,
// and the callers that click the result directly would crash rather than fail.
QPushButton *button(QMessageBox *alert, const QString &text)
{
    for (QAbstractButton *candidate : alert->buttons()) {
        if (candidate->text() == text)
            return qobject_cast<QPushButton *>(candidate);
    }
    return nullptr;
}
}

// Quitting during a meeting asks first; only "Stop and Quit" lets the quit go ahead.
class TestQuitGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // No alert may outlive its test.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void withoutMeetingQuitsAtOnce()
    {
        QuitGuard guard([] { return false; });
        QSignalSpy quits(&guard, &QuitGuard::quitConfirmed);
        guard.requestQuit();
        // Compared without waiting: with no meeting the signal has to be emitted inside
        // requestQuit() itself.
        QCOMPARE(quits.size(), 1);
        QVERIFY(!guard.alert());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void duringMeetingAsksWithTheAlert()
    {
        QuitGuard guard([] { return true; });
        QSignalSpy quits(&guard, &QuitGuard::quitConfirmed);
        guard.requestQuit();
        // requestQuit() must return with the alert still open; if it waited for the answer in a
        // loop of its own, the test would never get here to click.
        QTRY_VERIFY(openAlert());
        QMessageBox *alert = openAlert();
        QCOMPARE(alert, guard.alert());
        QCOMPARE(alert->text(), QStringLiteral("A meeting is being translated"));
        QCOMPARE(alert->informativeText(), QStringLiteral("Quitting stops the translation for every listener."));
        QCOMPARE(alert->buttons().size(), 2);
        QPushButton *keep = button(alert, QStringLiteral("Keep Translating"));
        QVERIFY(keep);
        QVERIFY(button(alert, QStringLiteral("Stop and Quit")));
        // The default button is the one Return presses, so a hasty Return keeps the meeting
        // running.
        QCOMPARE(alert->defaultButton(), keep);
        QCOMPARE(quits.size(), 0);

        // Asking again while the alert is open brings the same one forward.
        guard.requestQuit();
        QCOMPARE(guard.alert(), alert);
        QCOMPARE(quits.size(), 0);
        keep->click();
    }

    // A sheet inside the main window, which comes forward for it however it was left (the quit may
    // come from the tray): no window of its own that the window manager could minimise apart from
    // it. The window's content is out of reach until the question is answered.
    void askedInsideTheMainWindow_data()
    {
        // Each row leaves the window in one state before the guard is given it; the checks
        // afterwards are the same for all four.
        QTest::addColumn<std::function<void(QWidget *)>>("place");
        QTest::newRow("shown") << std::function<void(QWidget *)>([](QWidget *window) { window->show(); });
        QTest::newRow("never shown") << std::function<void(QWidget *)>([](QWidget *) {});
        QTest::newRow("closed") << std::function<void(QWidget *)>([](QWidget *window) {
            window->show();
            window->close();
        });
        QTest::newRow("minimised") << std::function<void(QWidget *)>([](QWidget *window) { window->showMinimized(); });
    }
    void askedInsideTheMainWindow()
    {
        QFETCH(std::function<void(QWidget *)>, place);
        // Declared before the guard, so it is destroyed after it and the pointer given to
        // setWindow() stays valid for the guard's whole life.
        QWidget window;
        auto *content = new QPushButton(QStringLiteral("Start meeting"), &window);
        window.resize(800, 600);
        place(&window);
        QuitGuard guard([] { return true; });
        guard.setWindow(&window);
        QSignalSpy quits(&guard, &QuitGuard::quitConfirmed);
        guard.requestQuit();
        QMessageBox *alert = guard.alert();
        QVERIFY(alert);
        QVERIFY(!alert->isWindow());
        QCOMPARE(alert->window(), &window);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QTRY_VERIFY(alert->isVisible());
        // The alert's corner is mapped into the window's coordinates, so the sheet must lie wholly
        // within the 800x600 window and not be clipped at an edge.
        QVERIFY(window.rect().contains(QRect(alert->mapTo(&window, QPoint(0, 0)), alert->size())));
        // The alert is not modal here, so disabling the content is what keeps a meeting from being
        // started behind the question.
        QVERIFY(!content->isEnabled());
        QVERIFY(!QApplication::activeModalWidget());

        // Asked again, the window comes forward with the same question.
        window.showMinimized();
        guard.requestQuit();
        QCOMPARE(guard.alert(), alert);
        QVERIFY(!window.isMinimized());

        button(alert, QStringLiteral("Stop and Quit"))->click();
        QTRY_COMPARE(quits.size(), 1);
        QTRY_VERIFY(content->isEnabled());
        QTRY_VERIFY(!window.findChild<QMessageBox *>());
    }

    void answers_data()
    {
        QTest::addColumn<std::function<void(QMessageBox *)>>("answer");
        QTest::addColumn<bool>("quits");
        QTest::newRow("Stop and Quit") << std::function<void(QMessageBox *)>([](QMessageBox *alert) {
            button(alert, QStringLiteral("Stop and Quit"))->click();
        }) << true;
        QTest::newRow("Keep Translating") << std::function<void(QMessageBox *)>([](QMessageBox *alert) {
            button(alert, QStringLiteral("Keep Translating"))->click();
        }) << false;
        QTest::newRow("Return")
            << std::function<void(QMessageBox *)>([](QMessageBox *alert) { QTest::keyClick(alert, Qt::Key_Return); }) << false;
        QTest::newRow("Escape")
            << std::function<void(QMessageBox *)>([](QMessageBox *alert) { QTest::keyClick(alert, Qt::Key_Escape); }) << false;
        // Closing the alert, like Return and Escape, counts as a refusal: only the explicit button
        // may end a meeting.
        QTest::newRow("window closed") << std::function<void(QMessageBox *)>([](QMessageBox *alert) { alert->close(); })
                                       << false;
    }

    void answers()
    {
        QFETCH(std::function<void(QMessageBox *)>, answer);
        QFETCH(bool, quits);
        QuitGuard guard([] { return true; });
        QSignalSpy quitSpy(&guard, &QuitGuard::quitConfirmed);
        guard.requestQuit();
        QTRY_VERIFY(openAlert());
        answer(openAlert());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(quitSpy.size(), quits ? 1 : 0);
        // The guard has to forget the answered alert, or the next request would bring back a
        // closed one instead of asking anew.
        QVERIFY(!guard.alert());

        // After a refused quit the next one asks again.
        if (!quits) {
            guard.requestQuit();
            QTRY_VERIFY(openAlert());
            button(openAlert(), QStringLiteral("Stop and Quit"))->click();
            QTRY_COMPARE(quitSpy.size(), 1);
        }
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestQuitGuard)
#include "tst_quitguard.moc"
