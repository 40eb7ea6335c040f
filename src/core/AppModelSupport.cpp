// Log sharing and the support logs.
#include "core/AppModel.h"

#include "core/DiagnosticLog.h"
#include "core/HubAccount.h"
#include "core/SupportFacts.h"
#include "engine/client/Engine.h"
#include "engine/client/EngineRequests.h"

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

QCoro::Task<Outcome<qint64>> AppModel::sendLogsToSupport(QString note)
{
    const Era::Mark life = m_life.mark();
    co_await m_hub->tokenReading();
    if (!life.current())
        co_return Outcome<qint64>::stale();
    if (m_hub->link() != HubAccount::Link::joined)
        co_return Outcome<qint64>::refused({QStringLiteral("Sign in to your congregation first.")});
    const QString facts = SupportFacts::line(m_engine->state(), meetingRunning());
    const QList<QJsonObject> lines = co_await DiagnosticLog::lastDaysInBackground(7);
    if (!life.current())
        co_return Outcome<qint64>::stale();
    // Signed out meanwhile, the account refuses it.
    co_return co_await m_hub->sendLogs(lines, facts, note);
}
