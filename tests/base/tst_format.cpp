/*
 * Checks how Format turns sizes, durations and plain numbers into text, mostly through tables of
 * value and expected text. The tables pin down two ways of rounding: whole megabytes and minutes
 * round a half up, while gigabytes and fixed() round as printf does. The last two tests cover what
 * the tables cannot: a German locale and values that are not finite.
 */
#include "TestEnvironment.h"

#include "base/Format.h"

#include <QLocale>
#include <QtTest>

#include <clocale>
#include <cmath>

class TestFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The unit is chosen from the value before rounding: 999.5 is below 1000, so it stays in MB
    // although it is written as 1000. A gigabyte is 1000 MB here, so 123456 gives 123.456 and then
    // 123.5.
    void size_data()
    {
        QTest::addColumn<double>("megabytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0 MB";
        QTest::newRow("whole") << 486.0 << "486 MB";
        QTest::newRow("half rounds up") << 126.5 << "127 MB";
        QTest::newRow("just below a half") << 999.4 << "999 MB";
        QTest::newRow("rounds to 1000, stays MB") << 999.5 << "1000 MB";
        QTest::newRow("999.6 stays MB") << 999.6 << "1000 MB";
        QTest::newRow("threshold") << 1000.0 << "1.0 GB";
        QTest::newRow("GB") << 1300.0 << "1.3 GB";
        // printf rounds the exact binary value, ties to even: 1.25 -> 1.2, 1.75 -> 1.8.
        QTest::newRow("GB tie to even down") << 1250.0 << "1.2 GB";
        QTest::newRow("GB tie to even up") << 1750.0 << "1.8 GB";
        QTest::newRow("GB 1.05 is above the tie") << 1050.0 << "1.1 GB";
        QTest::newRow("large") << 123456.0 << "123.5 GB";
        // A negative value that rounds to zero must not keep its sign as "-0 MB".
        QTest::newRow("tiny negative") << -0.3 << "0 MB";
    }
    void size()
    {
        QFETCH(double, megabytes);
        QFETCH(QString, text);
        QCOMPARE(Format::size(megabytes), text);
    }

    // Below 60 the seconds are cut, so 59.99 never reads "60 s". From 60 on, minutes round with
    // halves going up: 89 / 60 is 1.48 and gives 1, 150 / 60 is 2.5 and gives 3, where ties to
    // even would give 2.
    void minutes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0 s";
        QTest::newRow("seconds truncate") << 59.9 << "59 s";
        QTest::newRow("just below a minute") << 59.99 << "59 s";
        QTest::newRow("one minute") << 60.0 << "1 min";
        QTest::newRow("89 s") << 89.0 << "1 min";
        QTest::newRow("90 s rounds up") << 90.0 << "2 min";
        QTest::newRow("2.5 min rounds up") << 150.0 << "3 min";
        QTest::newRow("no hours") << 3600.0 << "60 min";
    }
    void minutes()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Format::minutes(seconds), text);
    }

    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("8.5 ties to even") << 8.5 << 0 << "8";
        QTest::newRow("9.5 ties to even") << 9.5 << 0 << "10";
        QTest::newRow("0.125 ties to even") << 0.125 << 2 << "0.12";
        QTest::newRow("2.675 is below the tie in binary") << 2.675 << 2 << "2.67";
        QTest::newRow("one decimal") << 12.34 << 1 << "12.3";
        QTest::newRow("pads") << 3.0 << 1 << "3.0";
        QTest::newRow("negative") << -1.25 << 1 << "-1.2";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Format::fixed(value, decimals), text);
    }

    // German writes a decimal comma and groups thousands with a point, so 1234.5 would show either
    // one slipping in, as "1.234,5".
    void ignoresTheUserLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Takes effect only where the locale is installed; the QLocale default applies everywhere.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        QCOMPARE(Format::size(1300), QStringLiteral("1.3 GB"));
        QCOMPARE(Format::fixed(1234.5, 1), QStringLiteral("1234.5"));
        // Both settings hold for the whole process, so they are set again for the tests that
        // follow.
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(before);
    }

    // Only a non-null string is asked for; the wording for such values is left open.
    void nonFiniteValuesDoNotFail()
    {
        QVERIFY(!Format::size(std::nan("")).isNull());
        QVERIFY(!Format::size(INFINITY).isNull());
        QVERIFY(!Format::minutes(-INFINITY).isNull());
    }
};

VORLUNE_TEST_MAIN(TestFormat)
#include "tst_format.moc"
