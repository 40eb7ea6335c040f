// The operator feed: transcript lines, meeting changes and log lines pushed by
// the engine, collected into the published chunks, meetingID, meetingTargets and log.
#include "engine/client/Engine.h"

#include "engine/client/OperatorFeed.h"

void Engine::follow()
{
    m_feed = std::make_unique<OperatorFeed>(m_client.feedAddress());
    connect(m_feed.get(), &OperatorFeed::message, this, &Engine::handle);
}

void Engine::handle(const QByteArray &message)
{
    apply(m_transcript.handle(message));
}

void Engine::newMeeting(const QString &id, const std::optional<QStringList> &targets)
{
    apply(m_transcript.newMeeting(id, targets));
}

void Engine::apply(const Transcript::Changes &changes)
{
    if (changes.meetingID)
        Q_EMIT meetingIDChanged();
    if (changes.chunks)
        Q_EMIT chunksChanged();
    if (changes.meetingTargets)
        Q_EMIT meetingTargetsChanged();
    if (changes.log)
        Q_EMIT logChanged();
}
