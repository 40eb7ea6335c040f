#pragma once

#include "engine/EngineSettings.h"
#include "ui/kit/KeyedRows.h"

#include <QWidget>

class AppModel;
class SettingsForm;
class FormSection;
class QPushButton;
class QStackedLayout;
class QueuedRefresh;
class SettingSlider;

// The Speaking tab: a test sentence for the listening phones during a meeting, the reading
// speed of each translation language of the meeting, and one volume for every language. The
// values are the engine's; a slider writes its value when the operator lets go.
class VoiceSettings : public QWidget {
    Q_OBJECT
public:
    explicit VoiceSettings(AppModel *model, QWidget *parent = nullptr);

    // The readouts: a speed as a whole percentage (halves away from zero), the volume as printf gives it.
    static QString speedText(double speed);
    static QString volumeText(double volume);

private:
    void refresh();
    SettingSlider *makeSpeedSlider(const QString &code);

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QStackedLayout *m_stack;
    SettingsForm *m_starting;
    SettingsForm *m_form;
    QPushButton *m_test;
    FormSection *m_speeds;
    SettingSlider *m_volume;
    KeyedRows<QString, SettingSlider> m_speedSliders;
};
