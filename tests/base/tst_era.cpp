#include "base/Era.h"

#include <QTest>

#include <memory>

class EraTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A mark stays current until its era ends: by a new era, or with its owner.
    void markEndsWithItsEra()
    {
        auto era = std::make_unique<Era>();
        const Era::Mark before = era->mark();
        QVERIFY(before.current());
        QVERIFY(era->mark().current());

        era->advance();
        QVERIFY(!before.current());
        const Era::Mark after = era->mark();
        QVERIFY(after.current());

        era.reset();
        QVERIFY(!after.current());
    }

    // Only the newest request of a kind counts, however its answers come back.
    void newestRequestWins()
    {
        Era requests;
        const Era::Mark first = requests.next();
        const Era::Mark second = requests.next();
        QVERIFY(!first.current());
        QVERIFY(second.current());
        // An old era is never current again.
        requests.advance();
        requests.advance();
        QVERIFY(!first.current());
        QVERIFY(!second.current());
    }

    // A mark of two eras is current only while both are, and the one whose owner went first ends it.
    void combinedMarkNeedsBoth()
    {
        Era link;
        auto saves = std::make_unique<Era>();
        const Era::Mark both = link.mark() + saves->next();
        QVERIFY(both.current());
        saves->next();
        QVERIFY(!both.current());

        const Era::Mark again = link.mark() + saves->mark();
        link.advance();
        QVERIFY(!again.current());

        const Era::Mark last = link.mark() + saves->mark();
        saves.reset();
        QVERIFY(!last.current());
    }
};

QTEST_APPLESS_MAIN(EraTest)
#include "tst_era.moc"
