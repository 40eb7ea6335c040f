/*
 * Shows the log from MeetingData in a list view. Each logChanged schedules m_refresh, which calls
 * refresh() to hand the whole log to the model, and the model works out which rows changed.
 */
#include "ui/main/log/ActivityLog.h"

#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Typography.h"
#include "ui/main/log/ActivityLogModel.h"
#include "ui/main/meeting/MeetingData.h"

#include <QFontDatabase>

ActivityLog::ActivityLog(MeetingData *data, QWidget *parent)
    : QListView(parent)
    , m_data(data)
    , m_model(new ActivityLogModel(this))
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
{
    setObjectName(QStringLiteral("activityLog"));
    setAccessibleName(QStringLiteral("Activity"));
    setModel(m_model);
    QFont letters = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    letters.setPixelSize(Typography::pixelSize(TextStyle::Caption));
    setFont(letters);
    setFrameShape(QFrame::NoFrame);
    // The view then measures one row for all, which fits because the rows share one font and long
    // lines are elided.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_data, &MeetingData::logChanged, m_refresh, &QueuedRefresh::schedule);
    // The signal reports later changes only, so the first fill is done directly.
    refresh();
}

void ActivityLog::refresh()
{
    m_model->setLines(m_data->log());
}
