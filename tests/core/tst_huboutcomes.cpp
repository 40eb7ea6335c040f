#include "OutcomeText.h"
#include "RunTask.h"
#include "core/HubOutcomes.h"

#include <QTest>

#include <functional>

namespace {
QCoro::Task<int> answering(std::function<int()> answer)
{
    co_return answer();
}
}

// The one conversion of the hub client's errors into outcomes, as a table.
class TestHubOutcomes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorsBecomeOutcomes_data()
    {
        QTest::addColumn<std::function<int()>>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("an answer") << std::function<int()>([] { return 7; }) << "done" << false;
        QTest::newRow("a failure")
            << std::function<int()>([]() -> int { throw HubClient::Failure(QStringLiteral("That code is wrong.")); })
            << "refused: That code is wrong." << false;
        QTest::newRow("a failure after which the hub may have acted")
            << std::function<int()>([]() -> int { throw HubClient::Failure(QStringLiteral("Cannot reach the hub."), true); })
            << "unknown: Cannot reach the hub." << false;
        QTest::newRow("a route the hub lacks") << std::function<int()>([]() -> int { throw HubClient::NotAvailable(); })
                                               << "refused: Available after the next update. (notice)" << false;
        QTest::newRow("a refused device token") << std::function<int()>([]() -> int { throw HubClient::SignedOut(); })
                                                << "refused: This Mac was disconnected from the congregation." << true;
        QTest::newRow("another hub error")
            << std::function<int()>([]() -> int { throw HubClient::Error(QStringLiteral("Odd.")); }) << "refused: Odd."
            << false;
    }
    void errorsBecomeOutcomes()
    {
        QFETCH(std::function<int()>, answer);
        QFETCH(QString, outcome);
        QFETCH(bool, signedOut);
        const TaskOutcome<HubOutcomes::Answer<int>> settled = runTask(HubOutcomes::attempt(answering(answer)));
        QVERIFY(settled.finished);
        QVERIFY(!settled.error);
        QCOMPARE(outcomeText(settled.value->outcome), outcome);
        QCOMPARE(settled.value->signedOut, signedOut);
        if (settled.value->outcome.isDone())
            QCOMPARE(settled.value->outcome.value(), 7);
    }
};

QTEST_GUILESS_MAIN(TestHubOutcomes)
#include "tst_huboutcomes.moc"
