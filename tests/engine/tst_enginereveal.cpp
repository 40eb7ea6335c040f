// Showing the engine's output log through the file manager's D-Bus interface.

#include "EngineTesting.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDir>
#include <QtTest>

using namespace EngineTesting;

namespace {
// Stands in for the file manager on the session bus.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QString method;
    QStringList uris;
public Q_SLOTS:
    void ShowItems(const QStringList &items, const QString &) { method = QStringLiteral("ShowItems"), uris = items; }
    void ShowFolders(const QStringList &items, const QString &) { method = QStringLiteral("ShowFolders"), uris = items; }
};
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
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("no session bus");
    FileManager fileManager;
    if (!bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        QSKIP("a file manager owns the name on this bus");
    bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots);
    if (logExists) {
        QDir().mkpath(AppPaths::logs());
        QFile log(logFile());
        QVERIFY(log.open(QIODevice::WriteOnly));
    } else {
        QFile::remove(logFile());
    }

    Engine::revealLog();
    QTRY_VERIFY(!fileManager.method.isEmpty());
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QCOMPARE(fileManager.method, logExists ? QStringLiteral("ShowItems") : QStringLiteral("ShowFolders"));
    QCOMPARE(fileManager.uris, QStringList{QUrl::fromLocalFile(logExists ? logFile() : AppPaths::logs()).toString()});
}

VORLUNE_TEST_MAIN(EngineRevealTest)
#include "tst_enginereveal.moc"
