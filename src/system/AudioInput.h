#pragma once

#include <QObject>
#include <QStringList>

// The sound input the microphone preview listens to: the system's inputs in
// the application (SystemAudioInput), a scripted one in tests.
class AudioInput : public QObject {
    Q_OBJECT

public:
    enum class Opening {
        Started,
        UnusableFormat, // the input offers no sample rate or no channels
        Failed, // the capture would not start
    };

    using QObject::QObject;

    // Names of the inputs the system offers, in its order.
    virtual QStringList deviceNames() const = 0;
    // Starts capturing from the input at that index of deviceNames(), or from
    // the system's default input for -1. At most one capture runs.
    virtual Opening open(int device) = 0;
    // Ends the capture, if any.
    virtual void close() = 0;

Q_SIGNALS:
    // The level in dBFS of one captured block; may come from an audio thread.
    void measured(float level);
    // The running capture ended by itself.
    void broke();
    // The system's list of audio devices changed.
    void devicesChanged();
};
