#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class BeforeMeeting;
class DuringMeeting;
class LanguagesSection;
class ListenersSection;
class MeetingData;
class QLabel;
class QVBoxLayout;
class QueuedRefresh;
class SoundSection;
class StatsSection;

// The console's left column: the model's message in red, the readiness card before a meeting or
// the translation card during one, the sound card, during a meeting the languages card and the
// statistics, all scrolling; the listeners card stays at the bottom. The meeting's cards are made
// afresh for every meeting, so what they remember (detected languages already seen) lasts one meeting.
class Sidebar final : public QWidget {
    Q_OBJECT
public:
    Sidebar(AppModel *model, MeetingData *data, QWidget *parent = nullptr);

    void refresh();

    static constexpr int width = 330;

private:
    void showMeetingCards(bool running);

    AppModel *m_model;
    MeetingData *m_data;
    QueuedRefresh *m_refresh;
    QVBoxLayout *m_stack;
    QLabel *m_message;
    BeforeMeeting *m_before;
    SoundSection *m_sound;
    QPointer<DuringMeeting> m_during;
    QPointer<LanguagesSection> m_languages;
    QPointer<StatsSection> m_stats;
    ListenersSection *m_listeners;
};
