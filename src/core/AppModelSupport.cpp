// Log sharing and the support logs.
#include "core/AppModel.h"

#include "core/DiagnosticLog.h"
#include "core/HubAccount.h"
#include "core/SupportFacts.h"
#include "engine/client/Engine.h"
#include "engine/client/EngineRequests.h"
#include "hub/HubErrors.h"

#include <QCoro/QCoroFuture>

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
    const QString signInFirst = QStringLiteral("Sign in to your congregation first.");
    const Era::Mark alive = m_alive.mark();
    co_await m_hub->tokenReading();
    if (!alive.current() || !m_hub->joined())
        throw HubClient::Failure(signInFirst);
    const QString facts = SupportFacts::line(m_engine->state(), meetingRunning());
    const QList<QJsonObject> lines = co_await DiagnosticLog::lastDaysInBackground(7);
    if (!alive.current())
        throw HubClient::Failure(signInFirst);
    co_return co_await m_hub->sendLogs(lines, facts, note);
}
