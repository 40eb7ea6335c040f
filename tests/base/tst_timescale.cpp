#include "base/TimeScale.h"

#include <QTest>

using namespace std::chrono_literals;

class TimeScaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { TimeScale::setFactor(1); }

    // A limit on another process shrinks with the scale, but never below the floor, and one
    // shorter than the floor is never shrunk at all; at 1 every limit is itself.
    void peerLimitKeepsAFloor_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("expectedMs");
        QTest::addColumn<int>("scaledMs");
        QTest::newRow("product, long") << 1.0 << 90000 << 90000 << 90000;
        QTest::newRow("product, short") << 1.0 << 3000 << 3000 << 3000;
        QTest::newRow("tests, long limit to the floor") << 0.05 << 90000 << 20000 << 4500;
        QTest::newRow("tests, scaled above the floor") << 0.5 << 60000 << 30000 << 30000;
        QTest::newRow("tests, short limit kept") << 0.05 << 5000 << 5000 << 250;
        QTest::newRow("tests, at the floor") << 0.01 << 20000 << 20000 << 200;
        QTest::newRow("slowed down") << 2.0 << 3000 << 6000 << 6000;
    }

    void peerLimitKeepsAFloor()
    {
        QFETCH(double, factor);
        QFETCH(int, limitMs);
        QFETCH(int, expectedMs);
        QFETCH(int, scaledMs);
        TimeScale::setFactor(factor);
        QCOMPARE(TimeScale::peerLimit(std::chrono::milliseconds(limitMs)).count(), expectedMs);
        // Other waits (cadences, back-offs) are scaled as they are.
        QCOMPARE(TimeScale::scaled(std::chrono::milliseconds(limitMs)).count(), scaledMs);
    }
};

QTEST_GUILESS_MAIN(TimeScaleTest)
#include "tst_timescale.moc"
