#include "engine/Engine.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace {
constexpr qint64 trimAbove = 2'500'000;
constexpr qint64 trimTo = 2'000'000;

void openFolder(const QString &folder)
{
    QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

// Asks the file manager to show the item, or to open the folder, and opens the
// folder with the desktop's default handler when no file manager answers.
void showInFileManager(const QString &method, const QString &item, const QString &folder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    call << QStringList{QUrl::fromLocalFile(item).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            openFolder(folder);
        finished->deleteLater();
    });
}
}

QString Engine::pidURL()
{
    return AppPaths::support() + QStringLiteral("/engine.pid");
}

// Keeps the log's newest 2,000,000 bytes once it grows past 2,500,000; the cut
// may fall inside a line. Any failure leaves the file as it was.
void Engine::trimLog(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= trimAbove)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(size - trimTo))
        return;
    const QByteArray tail = file.readAll();
    file.close();
    QSaveFile trimmed(path);
    if (!trimmed.open(QIODevice::WriteOnly))
        return;
    trimmed.write(tail);
    trimmed.commit();
}

void Engine::revealLog()
{
    const QString folder = AppPaths::logs();
    const QString log = folder + QStringLiteral("/engine-output.log");
    if (QFileInfo::exists(log))
        showInFileManager(QStringLiteral("ShowItems"), log, folder);
    else
        showInFileManager(QStringLiteral("ShowFolders"), folder, folder);
}
