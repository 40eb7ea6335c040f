#include "hub/HubAddress.h"

#include "hub/Deployment.h"

#include <QHostAddress>
#include <QSettings>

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
    const QVariant stored = QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).value(QStringLiteral("HubURL"));
    if (!stored.isValid())
        return builtIn();
    const QString text = trimmedOfSlashes(stored.toString());
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return builtIn();
    const QString scheme = url.scheme();
    if (scheme == u"https" || (scheme == u"http" && HubAddress::isLoopback(url)))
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

bool HubAddress::isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString HubAddress::hostForMessages()
{
    const QString host = AppPaths::hub().host();
    return host.isEmpty() ? QString::fromLatin1(Deployment::websiteDomain) : host;
}
