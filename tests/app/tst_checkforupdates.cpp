#include "TestEnvironment.h"
#include "app/CheckForUpdatesAction.h"
#include "system/Updater.h"

#include <QApplication>
#include <QtTest>

namespace {
// A backend whose availability the test sets and whose checks it counts.
class FakeBackend : public UpdateBackend {
public:
    void start(const Updater &) override { }
    bool canCheckForUpdates() const override { return available; }
    void checkForUpdates() override { ++checks; }

    void setAvailable(bool value)
    {
        available = value;
        Q_EMIT canCheckForUpdatesChanged(value);
    }

    bool available = false;
    int checks = 0;
};
}

// "Check for Updates…" follows whether the updater can check, and starts the user's own check.
class TestCheckForUpdates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheUpdater()
    {
        CheckForUpdatesAction action;
        QCOMPARE(action.text(), QStringLiteral("Check for Updates…"));
        // Before the updater exists.
        QVERIFY(!action.isEnabled());

        auto backend = std::make_unique<FakeBackend>();
        FakeBackend *fake = backend.get();
        fake->available = true;
        Updater updater([] { return true; }, std::move(backend));
        action.setUpdater(&updater);
        QVERIFY(action.isEnabled());
        // A check the user starts goes ahead during a meeting too.
        action.trigger();
        QCOMPARE(fake->checks, 1);

        fake->setAvailable(false);
        QVERIFY(!action.isEnabled());
        action.trigger();
        QCOMPARE(fake->checks, 1);
        fake->setAvailable(true);
        QVERIFY(action.isEnabled());
    }

    // This system's updater offers no check, so the command stays disabled.
    void disabledWithThisSystemsUpdater()
    {
        CheckForUpdatesAction action;
        Updater updater([] { return false; });
        action.setUpdater(&updater);
        QVERIFY(!action.isEnabled());
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestCheckForUpdates)
#include "tst_checkforupdates.moc"
