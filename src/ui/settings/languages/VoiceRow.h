#pragma once

#include "engine/EngineSettings.h"

#include <QWidget>

class ChoiceButton;
class QLabel;
class QPushButton;

// One voice on a language's page: a radio mark and the voice's label when it is installed (a
// click chooses it), the label alone otherwise, and its Listen (or Stop) button.
class VoiceRow : public QWidget {
    Q_OBJECT
public:
    explicit VoiceRow(const EngineSettings::VoiceOption &voice, QWidget *parent = nullptr);

    const EngineSettings::VoiceOption &voice() const { return m_voice; }
    void setState(bool choosable, bool chosen, bool playing);

Q_SIGNALS:
    void chooseClicked();
    void listenClicked();

private:
    EngineSettings::VoiceOption m_voice;
    ChoiceButton *m_choose;
    QLabel *m_mark;
    QLabel *m_plain;
    QPushButton *m_listen;
    bool m_chosen = false;
    bool m_playing = false;
};
