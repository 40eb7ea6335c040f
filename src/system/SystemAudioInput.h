#pragma once

#include "system/AudioInput.h"

#include <QMediaDevices>

#include <memory>

class QAudioSource;
class LevelTap;

// The system's audio inputs through Qt Multimedia. With no sound server the
// list is empty and every opening reports an unusable format.
class SystemAudioInput : public AudioInput {
    Q_OBJECT

public:
    explicit SystemAudioInput(QObject *parent = nullptr);
    ~SystemAudioInput() override;

    QStringList deviceNames() const override;
    Opening open(int device) override;
    void close() override;

private:
    QMediaDevices m_devices;
    std::unique_ptr<LevelTap> m_tap;
    std::unique_ptr<QAudioSource> m_source;
};
