#pragma once

#include "ui/main/meeting/MeetingData.h"

class AppModel;

// The live views' values as the application model and its engine publish them.
class ModelMeetingData final : public MeetingData {
    Q_OBJECT
public:
    explicit ModelMeetingData(AppModel *model, QObject *parent = nullptr);

    const std::optional<EngineStatus> &status() const override;
    const QList<Chunk> &chunks() const override;
    const QList<LogLine> &log() const override;
    const QStringList &meetingTargets() const override;
    QStringList targets() const override;
    std::optional<qint64> listeners(const QString &code) const override;

private:
    AppModel *m_model;
};
