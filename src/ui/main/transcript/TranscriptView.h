#pragma once

#include "engine/Chunk.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class ActivityLog;
class MeetingData;
class QLabel;
class QStackedWidget;
class QToolButton;
class QueuedRefresh;
class TranscriptColumns;

// The transcript pane: a header with the title, the summary and the "Activity" toggle; the
// transcript columns, or a hint while there is no line yet; and, when asked for, the engine's
// live log below. The title is "Transcript" during a meeting and "Last meeting" after it.
class TranscriptView : public QWidget {
    Q_OBJECT
public:
    TranscriptView(const QString &title, MeetingData *data, QWidget *parent = nullptr);

    // Recomputes the header, the columns and the empty state from the engine's values.
    void refresh();

    TranscriptColumns *columnsView() const { return m_columns; }
    ActivityLog *activityLog() const { return m_log; }

    // "12 sentences · captions 2.0 s after the speaker pauses"; empty without lines.
    static QString summary(const QList<Chunk> &chunks);
    // The languages that get a column: the congregation's during a meeting, else the last meeting's.
    static QStringList columns(bool meetingRunning, const QStringList &meetingTargets, const QStringList &targets);

    static const QString listeningText;
    static const QString idleText;

private:
    MeetingData *m_data;
    QueuedRefresh *m_refresh;
    QLabel *m_title;
    QLabel *m_summary;
    QToolButton *m_activity;
    QStackedWidget *m_body;
    QWidget *m_empty;
    QLabel *m_emptyText;
    TranscriptColumns *m_columns;
    QWidget *m_logDivider;
    ActivityLog *m_log;
};
