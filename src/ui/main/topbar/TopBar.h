#pragma once

#include <QWidget>

class AppModel;
class ConnectionBadge;
class ElidedLabel;
class LevelMeter;
class MeetingState;
class MicMeter;
class QStackedWidget;
class QueuedRefresh;
class StartButton;
class SymbolLabel;

// The console's top row: Start/Stop, the meeting state, the input meter (the engine's level during
// a meeting, the microphone preview otherwise), how many phones listen, the hub connection, the
// congregation and the settings button.
class TopBar final : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(AppModel *model, QWidget *parent = nullptr);

    void refresh();

    StartButton *startButton() const { return m_start; }
    MeetingState *meetingState() const { return m_state; }
    ConnectionBadge *connectionBadge() const { return m_badge; }
    // The meter shown now: the engine's level during a meeting, else the preview's.
    LevelMeter *inputMeter() const;

private:
    AppModel *m_model;
    QueuedRefresh *m_refresh;
    StartButton *m_start;
    MeetingState *m_state;
    QStackedWidget *m_meters;
    LevelMeter *m_engineLevel;
    MicMeter *m_preview;
    SymbolLabel *m_listeners;
    ConnectionBadge *m_badge;
    ElidedLabel *m_name;
    ElidedLabel *m_stake;
};
