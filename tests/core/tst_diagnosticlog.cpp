/*
 * Checks which log lines DiagnosticLog::lastDays returns, in what order, and how much of a large
 * log it takes in. The tests put small JSON lines into files in the log folder, read them back and
 * mostly compare the msg texts in the order returned. That folder on disk is the only state they
 * share, and it is emptied before a test runs. A fixed clock keeps the cut-off exact; the last two
 * tests use the real one, so their entries are stamped relative to the current time.
 */
#include "RunTask.h"
#include "TestEnvironment.h"
#include "base/AppPaths.h"
#include "core/DiagnosticLog.h"
#include "hub/client/HubClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

namespace {
const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
// In seconds, like t in the entries: 1700000000 - 604800 = 1699395200. A double leaves room for
// the half second that the cut-off rows need.
const double sevenDaysAgo = 1700000000.0 - 7 * 86400.0;

// Returns the line without its newline, so that a test can choose the ending itself: none, one or
// several.
QByteArray entry(double t, const QString &msg)
{
    return QJsonDocument(QJsonObject{{"t", t}, {"msg", msg}}).toJson(QJsonDocument::Compact);
}

// An entry without a textual msg becomes an empty string here, so one kept by mistake still shows
// up as an extra element in the comparison.
QStringList messages(const QList<QJsonObject> &entries)
{
    QStringList out;
    for (const QJsonObject &e : entries)
        out << e.value("msg").toString();
    return out;
}
}

class TestDiagnosticLog : public QObject {
    Q_OBJECT

    void write(const QString &name, const QByteArray &contents)
    {
        // The file is closed when this function returns, so its contents are on disk before the
        // test reads them. A failed open is recorded as a failure but leaves only this helper, not
        // the calling test.
        QFile file(AppPaths::logs() + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. Removing
    // recursively also clears the directory that one test puts in a log file's place.
    void init()
    {
        QDir(AppPaths::logs()).removeRecursively();
        QVERIFY(QDir().mkpath(AppPaths::logs()));
    }

    void noFilesGiveNoEntries()
    {
        QVERIFY(DiagnosticLog::lastDays(7, now).isEmpty());
        // The first check had an empty folder; this one has no folder at all.
        QDir(AppPaths::logs()).removeRecursively();
        QVERIFY(DiagnosticLog::lastDays(7, now).isEmpty());
    }

    void qualifyingLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("just after the cut-off") << entry(sevenDaysAgo + 0.5, "x") << QStringList{"x"};
        // The limit is exclusive: an entry exactly seven days old is dropped, one half a second
        // younger is kept.
        QTest::newRow("exactly at the cut-off") << entry(sevenDaysAgo, "x") << QStringList{};
        QTest::newRow("before the cut-off") << entry(sevenDaysAgo - 1, "x") << QStringList{};
        // 1699999999 is one second before the fixed clock, so in this row and those below the time
        // cannot be the reason for a rejection.
        QTest::newRow("t as text") << QByteArray("{\"t\":\"1699999999\",\"msg\":\"x\"}") << QStringList{};
        QTest::newRow("t missing") << QByteArray("{\"msg\":\"x\"}") << QStringList{};
        QTest::newRow("msg missing") << QByteArray("{\"t\":1699999999}") << QStringList{};
        QTest::newRow("msg a number") << QByteArray("{\"t\":1699999999,\"msg\":5}") << QStringList{};
        QTest::newRow("msg empty text") << QByteArray("{\"t\":1699999999,\"msg\":\"\"}") << QStringList{""};
        QTest::newRow("array") << QByteArray("[{\"t\":1699999999,\"msg\":\"x\"}]") << QStringList{};
        QTest::newRow("not JSON") << QByteArray("Traceback (most recent call last):") << QStringList{};
        QTest::newRow("torn line") << QByteArray("{\"t\":1699999999,\"msg\":\"x") << QStringList{};
        // A lone 0xE9 byte is "é" in Latin-1 but an incomplete sequence in UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("{\"t\":1699999999,\"msg\":\"caf\xe9\"}") << QStringList{};
        QTest::newRow("carriage return") << QByteArray("{\"t\":1699999999,\"msg\":\"x\"}\r") << QStringList{"x"};
    }

    void qualifyingLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, kept);
        // The neighbours show that a rejected line, even one past the cut-off, does not stop the
        // reading on either side. They also fix the order as that of the file: "after" comes last
        // although its t is lower than that of most rows.
        write("shared.log", entry(1699999000, "before") + '\n' + line + '\n' + entry(1699999001, "after") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), QStringList{"before"} + kept + QStringList{"after"});
    }

    void otherKeysAreCarriedAlong()
    {
        write("shared.log",
              "{\"t\":1699999999.25,\"msg\":\"started\",\"level\":\"info\",\"extra\":{\"a\":[1,2]}}"
              "\n");
        const QList<QJsonObject> entries = DiagnosticLog::lastDays(7, now);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value("level").toString(), QString("info"));
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(entries.first().value("extra").toObject().value("a").toArray(), (QJsonArray{1, 2}));
        QCOMPARE(entries.first().value("t").toDouble(), 1699999999.25);
    }

    void rotationsAreReadOldestFirst()
    {
        write("shared.log", entry(1699999400, "current 1") + '\n' + entry(1699999500, "current 2") + "\n\n");
        write("shared.log.1", entry(1699999300, "rotation 1") + '\n');
        // There is no shared.log.2, so a gap in the numbering must not end the search. This file
        // also lacks a final newline, and its last line still counts.
        write("shared.log.3", entry(1699999100, "rotation 3 a") + "\n\n\n" + entry(1699999200, "rotation 3 b"));
        write("shared.log.4", entry(1699999000, "never read") + '\n');
        write("other.log", entry(1699999000, "never read") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)),
                 (QStringList{"rotation 3 a", "rotation 3 b", "rotation 1", "current 1", "current 2"}));
    }

    void oldRotationIsLeftOut()
    {
        write("shared.log.2", entry(sevenDaysAgo - 3600, "eight days ago") + '\n');
        // The cut-off falls inside this file: its first line is a minute too old, its second a
        // minute young enough.
        write("shared.log.1", entry(sevenDaysAgo - 60, "old") + '\n' + entry(sevenDaysAgo + 60, "recent") + '\n');
        write("shared.log", entry(1699999999, "now") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), (QStringList{"recent", "now"}));
        // One more day moves the cut-off back by 86400 seconds, which takes in the entry lying
        // 3600 seconds before the seven-day limit.
        QCOMPARE(messages(DiagnosticLog::lastDays(8, now)), (QStringList{"eight days ago", "old", "recent", "now"}));
    }

    void unreadableFileIsSkipped()
    {
        // A directory under a log file's name cannot be read as a file, yet the older rotation
        // behind it must still be reached.
        QVERIFY(QDir().mkpath(AppPaths::logs() + "/shared.log.1"));
        write("shared.log.2", entry(1699999000, "two") + '\n');
        write("shared.log", entry(1699999999, "now") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), (QStringList{"two", "now"}));
    }

    // The newest entries that one upload carries, from the newest file backwards; the rotations
    // behind a full upload are not read.
    void onlyWhatOneUploadCarriesIsRead()
    {
        const QString text(1000, QLatin1Char('x'));
        // The newline counts towards the upload. All the lines are equally long, since the times
        // all have ten digits, so the division gives the exact number that fits.
        const qsizetype lineBytes = entry(1699990000, text).size() + 1;
        const qsizetype fitting = HubClient::logUploadBytes / lineBytes;
        QByteArray current;
        for (qsizetype i = 0; i < fitting + 50; ++i)
            current += entry(1699990000 + double(i), text) + '\n';
        write("shared.log", current);
        write("shared.log.1", entry(1699980000, "older") + '\n');
        const QList<QJsonObject> entries = DiagnosticLog::lastDays(7, now);
        QCOMPARE(entries.size(), fitting);
        // Of fitting + 50 lines the oldest 50, numbers 0 to 49, are dropped, so the first one kept
        // is number 50 and the last is fitting + 49.
        QCOMPARE(entries.first().value("t").toDouble(), 1699990000 + double(50));
        QCOMPARE(entries.last().value("t").toDouble(), 1699990000 + double(fitting + 49));
    }

    void atMostTheLinesOfOneUpload()
    {
        QByteArray current;
        for (qsizetype i = 0; i < HubClient::logUploadLines + 10; ++i)
            current += entry(1699990000 + double(i), "x") + '\n';
        write("shared.log", current);
        const QList<QJsonObject> entries = DiagnosticLog::lastDays(7, now);
        QCOMPARE(entries.size(), HubClient::logUploadLines);
        // Numbering starts at 0, so the last of logUploadLines + 10 lines is number logUploadLines
        // + 9; keeping it shows that the surplus is cut from the old end.
        QCOMPARE(entries.last().value("t").toDouble(), 1699990000 + double(HubClient::logUploadLines + 9));
    }

    // A line longer than an upload ends the search: the upload stops before it, and the lines
    // before it are never held.
    void lineLongerThanAnUploadEndsIt()
    {
        write("shared.log",
              entry(1699999000, "before") + '\n' + entry(1699999001, QString(HubClient::logUploadBytes, 'x')) + '\n'
                  + entry(1699999002, "after") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), QStringList{"after"});
    }

    // However large the log, only its end is read: an entry far from the end behind other lines
    // is not found.
    void largeLogIsReadOnlyAtItsEnd()
    {
        QFile file(AppPaths::logs() + "/shared.log");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(entry(1699999000, "at the start") + '\n');
        // 20000 of these lines of 1001 bytes put about 20 MB between the two entries. They are not
        // JSON, so none of them can appear in the result.
        const QByteArray other = QByteArray(1000, '-') + '\n';
        for (int i = 0; i < 20000; ++i)
            file.write(other);
        file.write(entry(1699999999, "at the end") + '\n');
        file.close();
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), QStringList{"at the end"});
    }

    void readInTheBackground()
    {
        write("shared.log.1", entry(QDateTime::currentSecsSinceEpoch() - 60, "one") + '\n');
        write("shared.log", entry(QDateTime::currentSecsSinceEpoch() - 30, "two") + '\n');
        const TaskOutcome<QList<QJsonObject>> outcome = runTask(DiagnosticLog::lastDaysInBackground(7));
        // Checked first, because the value is dereferenced next and is only there once the task
        // has finished.
        QVERIFY(outcome.finished);
        QCOMPARE(messages(*outcome.value), (QStringList{"one", "two"}));
    }

    void clockDefaultsToNow()
    {
        const double current = QDateTime::currentSecsSinceEpoch();
        // A day's margin on either side of the seven-day limit keeps the result independent of the
        // time that passes between writing and reading.
        write("shared.log", entry(current - 6 * 86400, "six days") + '\n' + entry(current - 8 * 86400, "eight days") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7)), QStringList{"six days"});
    }
};

VORLUNE_TEST_MAIN(TestDiagnosticLog)
#include "tst_diagnosticlog.moc"
