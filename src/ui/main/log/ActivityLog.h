#pragma once

#include <QListView>

class ActivityLogModel;
class MeetingData;
class QueuedRefresh;

// The engine's live log lines, newest first, in small fixed-width letters coloured by level.
class ActivityLog final : public QListView {
    Q_OBJECT
public:
    explicit ActivityLog(MeetingData *data, QWidget *parent = nullptr);

    ActivityLogModel *lines() const { return m_model; }
    void refresh();

private:
    MeetingData *m_data;
    ActivityLogModel *m_model;
    QueuedRefresh *m_refresh;
};
