#pragma once

#include "ui/kit/SectionCard.h"

#include <QStringList>

class ActivitySpinner;
class AppModel;
class SettingSlider;
class QComboBox;
class QLabel;
class QueuedRefresh;
class ViewOperation;

// The sound card, "Sound": the engine's input device, its channel when the device has several,
// and the input gain. The pickers show the engine's settings and only ask the engine for a
// change; what they show afterwards is what the engine's reloaded settings hold. Until the
// engine's settings are known the card shows a spinner.
class SoundSection : public SectionCard {
    Q_OBJECT
public:
    explicit SoundSection(AppModel *model, QWidget *parent = nullptr);

    void refresh();

private:
    struct Entry {
        QString label;
        QString value;
        bool separator = false;
        bool operator==(const Entry &) const = default;
    };
    QList<Entry> inputEntries() const;
    void showInput();
    void showChannel();
    void inputPicked(int index);
    void channelPicked(int index);

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    ActivitySpinner *m_spinner;
    QWidget *m_controls;
    QLabel *m_inputLabel;
    QComboBox *m_input;
    QList<Entry> m_inputEntries;
    QLabel *m_channelLabel;
    QComboBox *m_channel;
    qint64 m_channels = -1;
    // A pick the engine has not answered yet: meanwhile its picker keeps showing the pick.
    ViewOperation *m_inputChange;
    ViewOperation *m_channelChange;
    SettingSlider *m_gain = nullptr;
    // Of the status only whether a meeting runs shows here: the pickers are locked during one.
    bool m_meetingShown = false;
};
