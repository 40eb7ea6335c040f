/*
 * Answers the MeetingData getters straight from AppModel and its engine, and passes their change
 * signals on as its own. It stores no values, so each call reads the present one, and the model
 * must outlive this object.
 */
#include "ui/main/meeting/ModelMeetingData.h"

#include "core/AppModel.h"

ModelMeetingData::ModelMeetingData(AppModel *model, QObject *parent)
    : MeetingData(parent)
    , m_model(model)
{
    const PublishedEngine *engine = model->engine();
    // Signal to signal connections need no slots; they are tied to the engine the model has at
    // construction.
    connect(engine, &PublishedEngine::statusChanged, this, &MeetingData::statusChanged);
    connect(engine, &PublishedEngine::chunksChanged, this, &MeetingData::chunksChanged);
    connect(engine, &PublishedEngine::logChanged, this, &MeetingData::logChanged);
    connect(engine, &PublishedEngine::meetingTargetsChanged, this, &MeetingData::meetingTargetsChanged);
    // The targets are a field of the profile, so the profile's signal announces them.
    connect(model, &AppModel::profileChanged, this, &MeetingData::targetsChanged);
}

const std::optional<EngineStatus> &ModelMeetingData::status() const
{
    return m_model->engine()->status();
}

const QList<Chunk> &ModelMeetingData::chunks() const
{
    return m_model->engine()->chunks();
}

const QList<LogLine> &ModelMeetingData::log() const
{
    return m_model->engine()->log();
}

const QStringList &ModelMeetingData::meetingTargets() const
{
    return m_model->engine()->meetingTargets();
}

QStringList ModelMeetingData::targets() const
{
    return m_model->profile().targets;
}

std::optional<qint64> ModelMeetingData::listeners(const QString &code) const
{
    return m_model->listeners(code);
}
