#include "base/AppPaths.h"

#include "base/Deployment.h"
#include "base/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>

#include <optional>
#include <sys/stat.h>
#include <utility>

QString AppPaths::support()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorlune");
}

QString AppPaths::logs()
{
    return support() + QStringLiteral("/logs");
}

QString AppPaths::resources()
{
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/vorlune"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

namespace {
QUrl builtIn()
{
    return QUrl(QString::fromLatin1(Deployment::hubAddress));
}

QString trimmedOfSlashes(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u'/')
        ++first;
    while (last > first && text.at(last - 1) == u'/')
        --last;
    return text.mid(first, last - first);
}
}

namespace {
QUrl readHub()
{
    if (!Preferences::hubURL.isSet())
        return builtIn();
    const QString text = trimmedOfSlashes(Preferences::hubURL.value());
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return builtIn();
    const QString scheme = url.scheme();
    if (scheme == u"https" || (scheme == u"http" && AppPaths::isLoopback(url)))
        return url;
    return builtIn();
}

// The settings file as it stands: a write by this process, or a new file from another one (the
// settings are written to a new file that replaces the old), gives another stamp.
struct SettingsStamp {
    quint64 writes = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;

    static SettingsStamp now()
    {
        static const QByteArray file = QFile::encodeName(Preference<bool>::settings().fileName());
        SettingsStamp stamp{Preferences::writes.load(), 0, -1, 0};
        struct stat info { };
        if (::stat(file.constData(), &info) == 0) {
            stamp.inode = info.st_ino;
            stamp.size = qint64(info.st_size);
            stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        }
        return stamp;
    }
    bool operator==(const SettingsStamp &) const = default;
};
}

QUrl AppPaths::hub()
{
    // Asked for with every hub request and listener address: the settings file is parsed again
    // only when it changed.
    thread_local std::optional<std::pair<SettingsStamp, QUrl>> known;
    const SettingsStamp stamp = SettingsStamp::now();
    if (!known || known->first != stamp)
        known = std::pair(stamp, readHub());
    return known->second;
}

QUrl AppPaths::hubPage(const QString &path)
{
    QUrl url = hub();
    QString base = url.path(QUrl::FullyDecoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    QString tail = path;
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    url.setPath(base + u'/' + tail, QUrl::DecodedMode);
    return url;
}

QUrl AppPaths::website(const QString &path)
{
    return QUrl(QString::fromLatin1(Deployment::websiteAddress) + path);
}

bool AppPaths::isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
