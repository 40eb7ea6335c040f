#include "TestEnvironment.h"

#include "ui/kit/WindowVisibility.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
bool lastReport(const QSignalSpy &spy, bool visible)
{
    return !spy.isEmpty() && spy.last().at(0).toBool() == visible;
}

// Whether every report posted before now has been delivered (or dropped): a call queued now runs
// after them.
bool postedReportsDelivered()
{
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([ran] { return *ran; }, conditionDeadline);
}
}

class TestWindowVisibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsShownMinimisedAndRestored()
    {
        QWidget window;
        auto *view = new QWidget(&window);
        (new QVBoxLayout(&window))->addWidget(view);
        WindowVisibility probe(view);
        QSignalSpy changed(&probe, &WindowVisibility::changed);

        // Entering a window that is not shown yet reports false at once.
        QTRY_VERIFY(lastReport(changed, false));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(lastReport(changed, true));
        QVERIFY(probe.isVisible());

        changed.clear();
        window.showMinimized();
        QVERIFY(changed.isEmpty()); // delivered later, never inside the window's own handling
        QTRY_VERIFY(lastReport(changed, false));

        changed.clear();
        window.showNormal();
        QTRY_VERIFY(lastReport(changed, true));

        changed.clear();
        window.hide();
        QTRY_VERIFY(lastReport(changed, false));
    }

    void leavingTheWindowReportsFalseOnce()
    {
        QWidget window;
        auto *view = new QWidget(&window);
        auto *probe = new WindowVisibility(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy changed(probe, &WindowVisibility::changed);
        QTRY_COMPARE(probe->isVisible(), true);
        QVERIFY(postedReportsDelivered());
        changed.clear();

        view->setParent(nullptr);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        // Moving the window about no longer concerns the probe.
        window.showMinimized();
        window.showNormal();
        QVERIFY(postedReportsDelivered());
        QCOMPARE(changed.count(), 1);

        // Into another window: it follows that one.
        QWidget other;
        view->setParent(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTRY_VERIFY(lastReport(changed, true));
        delete view;
    }

    void aReportIsDroppedWhenTheProbeIsGone()
    {
        QWidget window;
        auto *view = new QWidget(&window);
        auto *probe = new WindowVisibility(view);
        int reports = 0;
        connect(probe, &WindowVisibility::changed, this, [&reports](bool) { ++reports; });
        window.show();
        delete view; // takes the probe with it before its report is delivered
        QVERIFY(postedReportsDelivered());
        QCOMPARE(reports, 0);
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestWindowVisibility)
#include "tst_windowvisibility.moc"
