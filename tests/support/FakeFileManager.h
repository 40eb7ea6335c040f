#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// Stands in for the desktop's file manager (org.freedesktop.FileManager1) on the session bus for
// as long as it lives, and records the last item it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    FakeFileManager();
    ~FakeFileManager() override;

    // False when there is no session bus or another file manager owns the name.
    bool registered() const { return m_registered; }

    QString method;
    QStringList uris;

public Q_SLOTS:
    void ShowItems(const QStringList &items, const QString &startup);
    void ShowFolders(const QStringList &items, const QString &startup);

private:
    bool m_registered = false;
};
