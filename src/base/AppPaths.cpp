#include "base/AppPaths.h"

#include "base/Deployment.h"
#include "base/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>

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

QUrl AppPaths::hub()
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
