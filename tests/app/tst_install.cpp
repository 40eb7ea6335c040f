// The console as a packager installs it: `cmake --install` of this build into a throw-away
// prefix, the files the desktop needs to list it, and the installed program running from there,
// with its own libraries and, once the engine package's files are placed there, its own engine.

#include "ProcessTesting.h"
#include "StandinEngine.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
struct Finished {
    int exitCode = -1;
    QString output;
};

Finished runToEnd(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(" did not run to its end: ") + process.errorString()};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// The value of a key of the entry's [Desktop Entry] group.
QString entryValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inGroup = line == u"[Desktop Entry]";
        else if (inGroup && line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}
}

class InstallTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedFiles();
    void desktopEntryIsValid();
    void librariesComeFromThePrefix();
    void installedConsoleRunsTheEnginePlacedBesideIt();

private:
    QString installed(const QString &path) const { return m_prefix.filePath(path); }
    QTemporaryDir m_prefix;
};

void InstallTest::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    const Finished install = runToEnd(
        QStringLiteral(VORLUNE_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(VORLUNE_BUILD_DIR), QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void InstallTest::installedFiles()
{
    const QFileInfo program(installed(QStringLiteral("bin/vorlune")));
    QVERIFY(program.isFile() && program.isExecutable());
    QVERIFY(QFileInfo(installed(QStringLiteral("lib/vorlune/libvorlune_app.so"))).isFile());

    const QString entry = installed(QStringLiteral("share/applications/vorlune.desktop"));
    QVERIFY(QFileInfo(entry).isFile());
    QCOMPARE(entryValue(entry, QStringLiteral("Exec")), QStringLiteral("vorlune"));
    // The desktop finds the icon by the entry's name for it.
    const QString icon = entryValue(entry, QStringLiteral("Icon"));
    QVERIFY(!icon.isEmpty());
    QVERIFY(QFileInfo(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))).isFile());

    // The interpreter and the engine are the engine package's, and no test code is installed.
    const QDir resources(installed(QStringLiteral("lib/vorlune")));
    QVERIFY(!resources.exists(QStringLiteral("python")));
    QVERIFY(!resources.exists(QStringLiteral("engine")));
    QCOMPARE(resources.entryList({QStringLiteral("*testing*"), QStringLiteral("*test_support*")}, QDir::AllEntries),
             QStringList());
}

void InstallTest::desktopEntryIsValid()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (Debian package desktop-file-utils)");
    const Finished check = runToEnd(validator, {installed(QStringLiteral("share/applications/vorlune.desktop"))});
    // It exits with 0 on warnings and hints too: those count as faults here.
    QCOMPARE(check.exitCode, 0);
    QCOMPARE(check.output.trimmed(), QString());
}

void InstallTest::librariesComeFromThePrefix()
{
    const Finished ldd = runToEnd(QStringLiteral("ldd"), {installed(QStringLiteral("bin/vorlune"))});
    QCOMPARE(ldd.exitCode, 0);
    QVERIFY2(!ldd.output.contains(QStringLiteral("not found")), qPrintable(ldd.output));
    const QString ownLibraries = QDir(installed(QStringLiteral("lib/vorlune"))).canonicalPath() + u'/';
    int own = 0;
    for (const QString &line : ldd.output.split(u'\n')) {
        if (!line.trimmed().startsWith(QStringLiteral("libvorlune_")))
            continue;
        ++own;
        const QString path = line.section(QStringLiteral("=> "), 1).section(u' ', 0, 0);
        QVERIFY2(QFileInfo(path).canonicalFilePath().startsWith(ownLibraries), qPrintable(line));
    }
    QVERIFY2(own > 0, qPrintable(ldd.output));
}

void InstallTest::installedConsoleRunsTheEnginePlacedBesideIt()
{
    // What the engine package places in the resources folder: the interpreter link and the engine.
    // The interpreter is the one the build tree runs.
    const QString resources = installed(QStringLiteral("lib/vorlune"));
    const QString python = QFileInfo(TestEnvironment::resources() + QStringLiteral("/python/bin/python3")).symLinkTarget();
    QVERIFY(!python.isEmpty());
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/python/bin")));
    QVERIFY(QFile::link(python, resources + QStringLiteral("/python/bin/python3")));
    QVERIFY(QFile::link(TestEnvironment::standins() + QStringLiteral("/engine"), resources + QStringLiteral("/engine")));
    // No hub is asked anything outside this machine.
    QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"))
        .setValue(QStringLiteral("HubURL"), QStringLiteral("http://127.0.0.1:9"));

    QProcess console;
    console.setProgram(installed(QStringLiteral("bin/vorlune")));
    console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    console.start();
    QVERIFY(console.waitForStarted());
    // A failed check leaves no console (nor, through its orderly quit, engine) behind.
    const auto quit = qScopeGuard([&console] {
        if (console.state() != QProcess::NotRunning) {
            ::kill(pid_t(console.processId()), SIGTERM);
            console.waitForFinished(60000);
        }
    });

    QTRY_VERIFY_WITH_TIMEOUT(!StandinEngine::launches().isEmpty(), 60000);
    const QJsonObject launch = StandinEngine::launches().first();
    // The console names its resources folder by the path it was run from, resolved.
    const QString found = QDir(resources).canonicalPath();
    QCOMPARE(launch.value(QStringLiteral("cmdline")).toArray().first().toString(),
             found + QStringLiteral("/python/bin/python3"));
    QVERIFY(launch.value(QStringLiteral("env"))
                .toObject()
                .value(QStringLiteral("PATH"))
                .toString()
                .startsWith(found + QStringLiteral("/bin:")));

    const qint64 engine = launch.value(QStringLiteral("pid")).toInteger();
    ::kill(pid_t(console.processId()), SIGTERM);
    QVERIFY(console.waitForFinished(60000));
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessTesting::alive(engine), 30000);
}

VORLUNE_TEST_MAIN(InstallTest)
#include "tst_install.moc"
