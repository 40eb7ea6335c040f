#include "TestEnvironment.h"
#include "core/DiagnosticLog.h"
#include "base/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

namespace {
const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
const double sevenDaysAgo = 1700000000.0 - 7 * 86400.0;

QByteArray entry(double t, const QString &msg)
{
    return QJsonDocument(QJsonObject{{"t", t}, {"msg", msg}}).toJson(QJsonDocument::Compact);
}

QStringList messages(const QList<QJsonObject> &entries)
{
    QStringList out;
    for (const QJsonObject &e : entries)
        out << e.value("msg").toString();
    return out;
}
}

class TestDiagnosticLog : public QObject
{
    Q_OBJECT

    void write(const QString &name, const QByteArray &contents)
    {
        QFile file(AppPaths::logs() + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

private Q_SLOTS:
    void init()
    {
        QDir(AppPaths::logs()).removeRecursively();
        QVERIFY(QDir().mkpath(AppPaths::logs()));
    }

    void noFilesGiveNoEntries()
    {
        QVERIFY(DiagnosticLog::lastDays(7, now).isEmpty());
        QDir(AppPaths::logs()).removeRecursively();
        QVERIFY(DiagnosticLog::lastDays(7, now).isEmpty());
    }

    void qualifyingLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("just after the cut-off") << entry(sevenDaysAgo + 0.5, "x") << QStringList{"x"};
        QTest::newRow("exactly at the cut-off") << entry(sevenDaysAgo, "x") << QStringList{};
        QTest::newRow("before the cut-off") << entry(sevenDaysAgo - 1, "x") << QStringList{};
        QTest::newRow("t as text") << QByteArray("{\"t\":\"1699999999\",\"msg\":\"x\"}") << QStringList{};
        QTest::newRow("t missing") << QByteArray("{\"msg\":\"x\"}") << QStringList{};
        QTest::newRow("msg missing") << QByteArray("{\"t\":1699999999}") << QStringList{};
        QTest::newRow("msg a number") << QByteArray("{\"t\":1699999999,\"msg\":5}") << QStringList{};
        QTest::newRow("msg empty text") << QByteArray("{\"t\":1699999999,\"msg\":\"\"}") << QStringList{""};
        QTest::newRow("array") << QByteArray("[{\"t\":1699999999,\"msg\":\"x\"}]") << QStringList{};
        QTest::newRow("not JSON") << QByteArray("Traceback (most recent call last):") << QStringList{};
        QTest::newRow("torn line") << QByteArray("{\"t\":1699999999,\"msg\":\"x") << QStringList{};
        QTest::newRow("not UTF-8") << QByteArray("{\"t\":1699999999,\"msg\":\"caf\xe9\"}") << QStringList{};
        QTest::newRow("carriage return") << QByteArray("{\"t\":1699999999,\"msg\":\"x\"}\r") << QStringList{"x"};
    }

    void qualifyingLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, kept);
        write("shared.log", entry(1699999000, "before") + '\n' + line + '\n' + entry(1699999001, "after") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), QStringList{"before"} + kept + QStringList{"after"});
    }

    void otherKeysAreCarriedAlong()
    {
        write("shared.log", "{\"t\":1699999999.25,\"msg\":\"started\",\"level\":\"info\",\"extra\":{\"a\":[1,2]}}" "\n");
        const QList<QJsonObject> entries = DiagnosticLog::lastDays(7, now);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value("level").toString(), QString("info"));
        QCOMPARE(entries.first().value("extra").toObject().value("a").toArray(), (QJsonArray{1, 2}));
        QCOMPARE(entries.first().value("t").toDouble(), 1699999999.25);
    }

    void rotationsAreReadOldestFirst()
    {
        write("shared.log", entry(1699999400, "current 1") + '\n' + entry(1699999500, "current 2") + "\n\n");
        write("shared.log.1", entry(1699999300, "rotation 1") + '\n');
        write("shared.log.3", entry(1699999100, "rotation 3 a") + "\n\n\n" + entry(1699999200, "rotation 3 b"));
        write("shared.log.4", entry(1699999000, "never read") + '\n');
        write("other.log", entry(1699999000, "never read") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)),
                 (QStringList{"rotation 3 a", "rotation 3 b", "rotation 1", "current 1", "current 2"}));
    }

    void oldRotationIsLeftOut()
    {
        write("shared.log.2", entry(sevenDaysAgo - 3600, "eight days ago") + '\n');
        write("shared.log.1", entry(sevenDaysAgo - 60, "old") + '\n' + entry(sevenDaysAgo + 60, "recent") + '\n');
        write("shared.log", entry(1699999999, "now") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), (QStringList{"recent", "now"}));
        QCOMPARE(messages(DiagnosticLog::lastDays(8, now)), (QStringList{"eight days ago", "old", "recent", "now"}));
    }

    void unreadableFileIsSkipped()
    {
        QVERIFY(QDir().mkpath(AppPaths::logs() + "/shared.log.1"));
        write("shared.log.2", entry(1699999000, "two") + '\n');
        write("shared.log", entry(1699999999, "now") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7, now)), (QStringList{"two", "now"}));
    }

    void clockDefaultsToNow()
    {
        const double current = QDateTime::currentSecsSinceEpoch();
        write("shared.log", entry(current - 6 * 86400, "six days") + '\n' + entry(current - 8 * 86400, "eight days") + '\n');
        QCOMPARE(messages(DiagnosticLog::lastDays(7)), QStringList{"six days"});
    }
};

VORLUNE_TEST_MAIN(TestDiagnosticLog)
#include "tst_diagnosticlog.moc"
