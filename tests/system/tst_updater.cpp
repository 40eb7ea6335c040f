/*
 * Checks Updater's rules with a fake backend: when a check can be started, which channels are
 * allowed, and which checks are refused while a meeting runs. Updater gets a callback that says
 * whether a meeting is running, and optionally a backend, which it takes over. The fake lets a
 * case change whether checking is possible and counts the checks that get through. Refusals come
 * as exceptions, which answer() turns into text so that a data row can state them.
 */
#include "TestEnvironment.h"
#include "system/NoUpdateBackend.h"
#include "system/UpdateRefused.h"
#include "system/Updater.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {
class FakeUpdateBackend : public UpdateBackend {
public:
    explicit FakeUpdateBackend(bool canCheck)
        : m_canCheck(canCheck)
    {
    }

    // The address is kept only to be compared; the fake never calls back through it.
    void start(const Updater &updater) override { startedBy = &updater; }
    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override { ++userChecks; }

    // Emits even when the value is the same, so that a case can see whether Updater filters
    // repeats. The value is stored first, so a receiver that asks the backend gets the new one.
    void setCanCheck(bool canCheck)
    {
        m_canCheck = canCheck;
        Q_EMIT canCheckForUpdatesChanged(canCheck);
    }

    const Updater *startedBy = nullptr;
    int userChecks = 0;

private:
    bool m_canCheck;
};

// The answer the backend gets to its question: empty when the check may run, else the error text.
QString answer(const Updater &updater, UpdateCheck check)
{
    try {
        updater.mayPerform(check);
        return {};
    } catch (const UpdateRefused &refused) {
        // Joins the three parts with spaces, for example "Vorlune 1 A meeting is being
        // translated."
        return QStringLiteral("%1 %2 %3").arg(refused.domain()).arg(refused.code()).arg(refused.description());
    }
}
}

// Lets the enum be used as a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(UpdateCheck)

class TestUpdater : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well, so a VLDevUpdates value stored by one row does not reach
    // the next.
    void init() { QSettings("Vorlune", "Vorlune").clear(); }

    void thisPlatformOffersNoCheck()
    {
        Updater updater([] { return false; });
        QVERIFY(!updater.canCheck());
        // With no backend passed in, Updater supplies this one itself and keeps it as a child
        // object.
        QVERIFY(!updater.findChild<NoUpdateBackend *>()->canCheckForUpdates());
        updater.checkForUpdates();
        QVERIFY(!updater.canCheck());
    }

    void canCheckFollowsTheBackend()
    {
        auto owned = std::make_unique<FakeUpdateBackend>(true);
        // Taken before the move, which leaves owned empty.
        FakeUpdateBackend *backend = owned.get();
        Updater updater([] { return false; }, std::move(owned));
        QCOMPARE(backend->startedBy, &updater);
        QVERIFY(updater.canCheck());

        QSignalSpy changes(&updater, &Updater::canCheckChanged);
        // The value is already true, so the backend's signal must not be passed on.
        backend->setCanCheck(true);
        QCOMPARE(changes.size(), 0);
        backend->setCanCheck(false);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QVERIFY(!updater.canCheck());
        QCOMPARE(updater.property("canCheck").toBool(), false);
    }

    void userCheckRunsOnlyWhenPossible()
    {
        auto owned = std::make_unique<FakeUpdateBackend>(false);
        FakeUpdateBackend *backend = owned.get();
        Updater updater([] { return true; }, std::move(owned));
        updater.checkForUpdates();
        // The refused request is dropped, not kept for later: if it were remembered, the count
        // further down would be 2. The callback says a meeting is running throughout, which does
        // not hold back a check the user asks for.
        QCOMPARE(backend->userChecks, 0);
        backend->setCanCheck(true);
        updater.checkForUpdates();
        QCOMPARE(backend->userChecks, 1);
    }

    void devChannel_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QSet<QString>>("channels");
        // An invalid QVariant means that nothing is stored, which must give the same empty set as
        // a stored false.
        QTest::newRow("not set") << QVariant() << QSet<QString>{};
        QTest::newRow("true") << QVariant(true) << QSet<QString>{"dev"};
        QTest::newRow("false") << QVariant(false) << QSet<QString>{};
    }

    void devChannel()
    {
        QFETCH(QVariant, stored);
        QFETCH(QSet<QString>, channels);
        if (stored.isValid())
            QSettings("Vorlune", "Vorlune").setValue("VLDevUpdates", stored);
        Updater updater([] { return false; }, std::make_unique<FakeUpdateBackend>(true));
        QCOMPARE(updater.allowedChannels(), channels);
    }

    void checksDuringAMeeting_data()
    {
        QTest::addColumn<bool>("meetingRuns");
        QTest::addColumn<UpdateCheck>("check");
        QTest::addColumn<QString>("refusal");
        const QString refused = "Vorlune 1 A meeting is being translated.";
        QTest::newRow("background, idle") << false << UpdateCheck::Background << QString();
        QTest::newRow("probe, idle") << false << UpdateCheck::InformationProbe << QString();
        QTest::newRow("user, idle") << false << UpdateCheck::UserStarted << QString();
        QTest::newRow("background, meeting") << true << UpdateCheck::Background << refused;
        QTest::newRow("probe, meeting") << true << UpdateCheck::InformationProbe << refused;
        // The one kind of check that a meeting does not stop.
        QTest::newRow("user, meeting") << true << UpdateCheck::UserStarted << QString();
    }

    void checksDuringAMeeting()
    {
        QFETCH(bool, meetingRuns);
        QFETCH(UpdateCheck, check);
        QFETCH(QString, refusal);
        // The callback refers to the local variable, which is declared before the updater and so
        // outlives it.
        Updater updater([&] { return meetingRuns; }, std::make_unique<FakeUpdateBackend>(true));
        QCOMPARE(answer(updater, check), refusal);
    }

    void meetingIsAskedAtEachQuestion()
    {
        bool meetingRuns = false;
        Updater updater([&] { return meetingRuns; }, std::make_unique<FakeUpdateBackend>(true));
        QCOMPARE(answer(updater, UpdateCheck::Background), QString());
        // The same Updater must now refuse, and allow again below: it may not remember the
        // callback's earlier answer.
        meetingRuns = true;
        QVERIFY(!answer(updater, UpdateCheck::Background).isEmpty());
        meetingRuns = false;
        QCOMPARE(answer(updater, UpdateCheck::Background), QString());
    }
};

VORLUNE_TEST_MAIN(TestUpdater)
#include "tst_updater.moc"
