// Showing the engine's output log through the file manager's D-Bus interface.

#include "FakeFileManager.h"
#include "TestEnvironment.h"

#include "base/AppPaths.h"
#include "engine/EngineFiles.h"

#include <QDir>
#include <QtTest>

namespace {
// The path is written out here rather than asked from EngineFiles, so a different file name on
// either side makes the URI comparison fail.
QString logFile()
{
    return AppPaths::logs() + QStringLiteral("/engine-output.log");
}
}

class EngineRevealTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void revealLog_data();
    void revealLog();
};

void EngineRevealTest::revealLog_data()
{
    QTest::addColumn<bool>("logExists");
    QTest::newRow("log written") << true;
    QTest::newRow("no log yet") << false;
}

void EngineRevealTest::revealLog()
{
    QFETCH(bool, logExists);
    FakeFileManager fileManager;
    if (!fileManager.registered())
        QSKIP("no session bus, or a file manager owns the name on this bus");
    if (logExists) {
        // QFile::open does not create missing folders, so the folder has to exist first; an empty
        // file is enough for this row.
        QDir().mkpath(AppPaths::logs());
        QFile log(logFile());
        QVERIFY(log.open(QIODevice::WriteOnly));
    } else {
        QFile::remove(logFile());
    }

    EngineFiles::revealOutputLog();
    // The call reaches the fake over D-Bus, so this keeps the event loop running until a method
    // name arrives; otherwise the comparisons would read empty values.
    QTRY_VERIFY(!fileManager.method.isEmpty());
    QCOMPARE(fileManager.method, logExists ? QStringLiteral("ShowItems") : QStringLiteral("ShowFolders"));
    QCOMPARE(fileManager.uris, QStringList{QUrl::fromLocalFile(logExists ? logFile() : AppPaths::logs()).toString()});
}

VORLUNE_TEST_MAIN(EngineRevealTest)
#include "tst_enginereveal.moc"
