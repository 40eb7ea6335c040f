#pragma once

#include "ui/kit/KeyedRows.h"
#include "ui/kit/SectionCard.h"

class AppModel;
class CheckRow;
class QLabel;
class QueuedRefresh;
class QVBoxLayout;

// The readiness card shown before a meeting, "Before the meeting": one row per readiness check,
// kept by the check's id, and the reminder about power when the computer runs on battery.
// It follows every change of the model; while hidden (all through a meeting) it waits until shown.
class BeforeMeeting : public SectionCard {
    Q_OBJECT
public:
    explicit BeforeMeeting(AppModel *model, QWidget *parent = nullptr);

    void refresh();
    // The row of a check, or null when the check is not listed.
    CheckRow *row(const QString &id) const { return m_rows.find(id); }

private:
    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QVBoxLayout *m_list;
    KeyedRows<QString, CheckRow> m_rows;
    QLabel *m_battery;
};
