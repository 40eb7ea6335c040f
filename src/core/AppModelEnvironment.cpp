// What the engine learns from its environment: this computer, this build, the
// translation key, the hub link and the listener address.
#include "core/AppModel.h"

#include "base/Deployment.h"
#include "core/HubAccount.h"
#include "hub/HubAddress.h"

#include <QSysInfo>

// Builds the map from nothing on each call, so an entry whose source has gone, such as the device
// token after a sign-out, does not linger. The device name and the log consent are always present;
// the key, hub link and listener address go in only when there is a value for them. A running
// engine sees a change only after a restart.
QMap<QString, QString> AppModel::engineEnvironment() const
{
    QMap<QString, QString> environment;
    const QString host = QSysInfo::machineHostName();
    environment.insert(QStringLiteral("VORLUNE_DEVICE_NAME"), host.isEmpty() ? QStringLiteral("Mac") : host);
#ifdef VORLUNE_VERSION
    environment.insert(QStringLiteral("VORLUNE_APP_VERSION"), QStringLiteral(VORLUNE_VERSION));
#endif
#ifdef VORLUNE_BUILD
    environment.insert(QStringLiteral("VORLUNE_APP_BUILD"), QStringLiteral(VORLUNE_BUILD));
#endif

    if (m_apiKey) {
        // The prefix decides the variable's name, so one of the two is set and never both.
        const bool oauth = m_apiKey->startsWith(QLatin1String(Deployment::oauthTokenPrefix));
        environment.insert(oauth ? QStringLiteral("CLAUDE_CODE_OAUTH_TOKEN") : QStringLiteral("ANTHROPIC_API_KEY"), *m_apiKey);
    }

    if (m_profile.setupDone) {
        const QUrl hub = AppPaths::hub();
        const std::optional<QString> &token = m_hub->token();
        if (token && hub.isValid()) {
            QUrl link = hub;
            link.setScheme(hub.scheme() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
            link.setPath(QStringLiteral("/ws/engine"));
            if (link.isValid())
                environment.insert(QStringLiteral("VORLUNE_HUB_URL"), link.toString(QUrl::FullyEncoded));
            environment.insert(QStringLiteral("VORLUNE_DEVICE_TOKEN"), *token);
        }
    }

    if (const std::optional<QUrl> listener = listenerURL())
        environment.insert(QStringLiteral("VORLUNE_LISTENER_URL"), listener->toString(QUrl::FullyEncoded));
    environment.insert(QStringLiteral("VORLUNE_SHARE_LOGS"), m_profile.shareLogs ? QStringLiteral("1") : QStringLiteral("0"));
    return environment;
}
