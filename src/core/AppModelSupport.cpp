// Log sharing and the support logs.
#include "core/AppModel.h"

#include "core/DeviceToken.h"
#include "core/DiagnosticLog.h"
#include "core/SupportFacts.h"
#include "engine/EngineRequests.h"
#include "hub/HubClient.h"

void AppModel::setShareLogs(bool on)
{
    if (m_profile.shareLogs == on)
        return;
    Profile profile = m_profile;
    profile.shareLogs = on;
    saveProfile(profile);
    // The engine takes it at once; its environment follows at the next restart.
    m_engine->set(EngineRequests::shareLogs(on));
}

QCoro::Task<qint64> AppModel::sendLogsToSupport(QString note)
{
    const std::optional<QString> token = deviceToken();
    if (!token)
        throw HubClient::Failure(QStringLiteral("Sign in to your congregation first."));
    const QString facts = SupportFacts::line(m_engine->state(), meetingRunning());
    const QList<QJsonObject> lines = co_await DiagnosticLog::lastDaysInBackground(7);
    co_return co_await HubClient::sendLogs(lines, facts, note, *token);
}
