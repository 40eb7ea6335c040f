/*
 * Claims the file manager's bus name and object path while it lives, and overwrites method and
 * uris on each call, ignoring the startup argument.
 */
#include "FakeFileManager.h"

namespace {
const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");
}

FakeFileManager::FakeFileManager()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.registerService(service))
        return;
    bus.registerObject(path, this, QDBusConnection::ExportAllSlots);
    m_registered = true;
}

FakeFileManager::~FakeFileManager()
{
    // When the name could not be claimed, no object was registered either, so there is nothing to
    // take back.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(path);
    bus.unregisterService(service);
}

void FakeFileManager::ShowItems(const QStringList &items, const QString &)
{
    method = QStringLiteral("ShowItems");
    uris = items;
}

void FakeFileManager::ShowFolders(const QStringList &items, const QString &)
{
    method = QStringLiteral("ShowFolders");
    uris = items;
}
