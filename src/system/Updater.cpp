/*
 * Stands between the user's check command and an update backend. The constructor adopts the
 * backend, connects to its availability signal, starts it and then copies the current
 * availability; setCanCheck() keeps that cached flag and emits only on a change.
 */
#include "system/Updater.h"

#include "base/Preferences.h"
#include "system/NoUpdateBackend.h"
#include "system/UpdateRefused.h"

Updater::Updater(MeetingRuns meetingRuns, std::unique_ptr<UpdateBackend> backend, QObject *parent)
    : QObject(parent)
    , m_meetingRuns(std::move(meetingRuns))
    , m_backend(backend ? backend.release() : new NoUpdateBackend)
{
    // The unique_ptr has released the backend, so from here its QObject parent deletes it.
    m_backend->setParent(this);
    connect(m_backend, &UpdateBackend::canCheckForUpdatesChanged, this, &Updater::setCanCheck);
    m_backend->start(*this);
    setCanCheck(m_backend->canCheckForUpdates());
}

void Updater::checkForUpdates()
{
    if (m_canCheck)
        m_backend->checkForUpdates();
}

QSet<QString> Updater::allowedChannels() const
{
    if (Preferences::devUpdates.value())
        return {QStringLiteral("dev")};
    return {};
}

void Updater::mayPerform(UpdateCheck check) const
{
    // An empty MeetingRuns counts as no meeting, so nothing is refused.
    if (check != UpdateCheck::UserStarted && m_meetingRuns && m_meetingRuns())
        throw UpdateRefused(QStringLiteral("Vorlune"), 1, QStringLiteral("A meeting is being translated."));
}

void Updater::setCanCheck(bool canCheck)
{
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    Q_EMIT canCheckChanged(canCheck);
}
