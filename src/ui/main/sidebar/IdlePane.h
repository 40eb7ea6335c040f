#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class LanguageSelector;
class MeetingData;
class QFrame;
class QScrollArea;
class QueuedRefresh;
class TranscriptView;

// The right-hand pane while no meeting runs: the meeting's languages, and below them, once there
// are lines, the last meeting's transcript.
class IdlePane final : public QWidget {
    Q_OBJECT
public:
    IdlePane(AppModel *model, MeetingData *data, QWidget *parent = nullptr);

    void refresh();

    LanguageSelector *selector() const { return m_selector; }
    // "Last meeting", or null while there is no line to show.
    TranscriptView *lastMeeting() const;

private:
    AppModel *m_model;
    MeetingData *m_data;
    QueuedRefresh *m_refresh;
    QScrollArea *m_scroll;
    LanguageSelector *m_selector;
    QFrame *m_divider;
    QPointer<TranscriptView> m_lastMeeting;
};
