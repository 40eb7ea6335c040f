/*
 * Checks three texts against tables of expected strings: the countdown under a pairing code, the
 * relative date, and the detail line of a device. Qt Test calls a function's _data partner first,
 * then runs the function once for each row. The current moment is handed in as an argument, so no
 * result hangs on when the tests run. The detail rows also go through the relative wording, as
 * "last seen yesterday" shows.
 */
#include "TestEnvironment.h"
#include "ui/settings/congregation/DevicesSection.h"
#include "ui/settings/congregation/PairingCountdown.h"
#include "ui/settings/congregation/RelativeDate.h"

#include <QApplication>
#include <QtTest>

namespace {
// A fixed local moment: a Wednesday in the middle of a month, in the middle of a year.
QDateTime now()
{
    // No time zone is given, so this is local time. Counting back from mid-month and mid-year
    // keeps the rows below clear of edges: 5 months and 3 days earlier is 14 January, still the
    // same year.
    return QDateTime(QDate(2026, 6, 17), QTime(15, 30, 0));
}
}

// The texts of the connected computers: the pairing code's countdown, the relative date of
// "last seen" and the detail line.
class TestDeviceTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countdown_data()
    {
        QTest::addColumn<qint64>("msecsLeft");
        QTest::addColumn<QString>("text");
        const QString expired = QStringLiteral("That code has expired.");
        auto sentence = [](const char *time) {
            return QStringLiteral("On the new Mac: Use a code from another Mac. Works once, for %1 more.")
                .arg(QLatin1String(time));
        };
        QTest::newRow("900 s") << qint64(900000) << sentence("15:00");
        // Part seconds are cut, not rounded: 899700 ms is 899 whole seconds, 14 × 60 + 59.
        // Rounding would show 15:00 again.
        QTest::newRow("899.7 s") << qint64(899700) << sentence("14:59");
        QTest::newRow("61 s") << qint64(61000) << sentence("1:01");
        QTest::newRow("59.99 s") << qint64(59990) << sentence("0:59");
        QTest::newRow("1 s") << qint64(1000) << sentence("0:01");
        // Less than one whole second counts as expired, so "0:00" is never expected in this table.
        QTest::newRow("0.9 s") << qint64(900) << expired;
        // Cutting -400 ms towards zero also gives 0 s, which must read as expired just like a
        // clearly negative rest.
        QTest::newRow("-0.4 s") << qint64(-400) << expired;
        QTest::newRow("-5 s") << qint64(-5000) << expired;
        // Minutes run on past 59 with no hours part: 86400 s / 60 = 1440.
        QTest::newRow("a day") << qint64(86400000) << sentence("1440:00");
    }
    void countdown()
    {
        QFETCH(qint64, msecsLeft);
        QFETCH(QString, text);
        // One clock reading serves as both the base of the expiry and the current moment, so the
        // difference is exactly msecsLeft however slowly the test runs.
        const Clock::Steady::time_point moment = Clock::steady();
        QCOMPARE(PairingCountdown::text(moment + std::chrono::milliseconds(msecsLeft), moment), text);
    }

    void relativeDate_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        const QDateTime n = now();
        QTest::newRow("same moment") << n << QStringLiteral("now");
        QTest::newRow("half a second ago") << n.addMSecs(-500) << QStringLiteral("now");
        QTest::newRow("1 second ago") << n.addSecs(-1) << QStringLiteral("1 second ago");
        QTest::newRow("45 seconds ago") << n.addSecs(-45) << QStringLiteral("45 seconds ago");
        QTest::newRow("1 minute ago") << n.addSecs(-60) << QStringLiteral("1 minute ago");
        // 3599 s, one second short of an hour, still counts as 59 whole minutes.
        QTest::newRow("59 minutes ago") << n.addSecs(-59 * 60 - 59) << QStringLiteral("59 minutes ago");
        QTest::newRow("2 hours ago") << n.addSecs(-2 * 3600 - 5) << QStringLiteral("2 hours ago");
        // 15:30 less 23 hours is 16:30 on the day before. Hours win over the calendar day here;
        // "yesterday" comes with a full day's distance.
        QTest::newRow("23 hours ago, the day before") << n.addSecs(-23 * 3600) << QStringLiteral("23 hours ago");
        QTest::newRow("a day ago") << n.addDays(-1) << QStringLiteral("yesterday");
        QTest::newRow("6 days ago") << n.addDays(-6) << QStringLiteral("6 days ago");
        QTest::newRow("7 days ago") << n.addDays(-7) << QStringLiteral("last week");
        // 20 days hold two whole weeks and 6 days over; the rest is dropped.
        QTest::newRow("20 days ago") << n.addDays(-20) << QStringLiteral("2 weeks ago");
        QTest::newRow("a month ago") << n.addMonths(-1) << QStringLiteral("last month");
        QTest::newRow("5 months ago") << n.addMonths(-5).addDays(-3) << QStringLiteral("5 months ago");
        QTest::newRow("a year ago") << n.addYears(-1) << QStringLiteral("last year");
        // Three years back is 17 June 2023, and 40 days before that is 8 May 2023: three whole
        // years, the rest dropped.
        QTest::newRow("3 years ago") << n.addYears(-3).addDays(-40) << QStringLiteral("3 years ago");
        // Ahead of now: the other computer's clock runs ahead, or this one's was set back.
        QTest::newRow("half a second ahead") << n.addMSecs(500) << QStringLiteral("now");
        QTest::newRow("59 minutes ahead") << n.addSecs(59 * 60) << QStringLiteral("now");
        // However far ahead a moment lies, the text never speaks of the future.
        QTest::newRow("2 weeks ahead") << n.addDays(15) << QStringLiteral("now");
        // The moment is two days back whichever time zone it is expressed in, so a UTC value must
        // compare correctly with the local now().
        QTest::newRow("given in UTC") << n.toUTC().addDays(-2) << QStringLiteral("2 days ago");
        QTest::newRow("invalid") << QDateTime() << QString();
    }
    void relativeDate()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        QCOMPARE(RelativeDate::text(moment, now()), text);
    }

    void detail_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QDateTime>("created"); // invalid: none
        QTest::addColumn<QDateTime>("seen");
        QTest::addColumn<QString>("detail");
        const QDateTime created(QDate(2026, 3, 5), QTime(9, 0));
        // The month name comes from the default locale, so the expected text is built with the
        // same locale instead of being typed out.
        const QString added = QStringLiteral("added ") + QLocale().toString(QDate(2026, 3, 5), QStringLiteral("MMM d, yyyy"));
        QTest::newRow("version and both dates: last seen wins") << QStringLiteral("1.4.2") << created << now().addDays(-1)
                                                                << QStringLiteral("Vorlune 1.4.2 \u00b7 last seen yesterday");
        QTest::newRow("version only") << QStringLiteral("1.4.2") << QDateTime() << QDateTime()
                                      << QStringLiteral("Vorlune 1.4.2");
        // The added date shows when there is no last-seen date, and without a version no separator
        // is left in front.
        QTest::newRow("added only") << QString() << created << QDateTime() << added;
        QTest::newRow("seen ahead of this clock") << QStringLiteral("1.4.2") << created << now().addSecs(3540)
                                                  << QStringLiteral("Vorlune 1.4.2 \u00b7 last seen now");
        QTest::newRow("nothing known") << QString() << QDateTime() << QDateTime() << QString();
    }
    void detail()
    {
        QFETCH(QString, version);
        QFETCH(QDateTime, created);
        QFETCH(QDateTime, seen);
        QFETCH(QString, detail);
        Hub::Device device;
        // The id and the name appear in no expected text, so the detail line must leave them out.
        device.id = 7;
        device.name = QStringLiteral("Library laptop");
        device.appVersion = version;
        // An invalid date in the row stands for "none": the field is then left as Device starts
        // it, not set to an invalid date.
        if (created.isValid())
            device.createdAt = created;
        if (seen.isValid())
            device.lastSeen = seen;
        QCOMPARE(DevicesSection::detail(device, now()), detail);
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestDeviceTexts)
#include "tst_devicetexts.moc"
