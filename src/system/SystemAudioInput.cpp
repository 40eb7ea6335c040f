/*
 * Captures from an audio input and turns the sound into level readings. open() has a QAudioSource
 * push its data into a LevelTap, whose writeData() measures it and emits the levels, which are
 * forwarded as AudioInput::measured. The source writes through a plain pointer to the tap, so
 * close() takes the source down first; a new open(), a failed start, a later error and the
 * destructor all go through it.
 */
#include "system/SystemAudioInput.h"

#include "system/BlockLevels.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QPointer>

// Where the audio source writes what it captured: measures it block by block
// on whatever thread the source writes from.
class LevelTap : public QIODevice {
    Q_OBJECT

public:
    explicit LevelTap(const QAudioFormat &format)
        : m_levels(format)
    {
    }

Q_SIGNALS:
    void measured(float level);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        for (float level : m_levels.feed(QByteArrayView(data, size)))
            Q_EMIT measured(level);
        // Reports every byte as taken, so the source has nothing left over to write again.
        return size;
    }

private:
    BlockLevels m_levels;
};

SystemAudioInput::SystemAudioInput(QObject *parent)
    : AudioInput(parent)
{
    connect(&m_devices, &QMediaDevices::audioInputsChanged, this, &AudioInput::devicesChanged, Qt::QueuedConnection);
    connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioInput::devicesChanged, Qt::QueuedConnection);
}

SystemAudioInput::~SystemAudioInput()
{
    // Stops the capture while this object is still whole, before its members are destroyed.
    close();
}

QStringList SystemAudioInput::deviceNames() const
{
    QStringList names;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        names.append(device.description());
    return names;
}

AudioInput::Opening SystemAudioInput::open(int device)
{
    close();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    // An index outside the list, such as -1, or 3 when there are three inputs, selects the
    // system's default input.
    const QAudioDevice input = device >= 0 && device < inputs.size() ? inputs.at(device) : QMediaDevices::defaultAudioInput();
    const QAudioFormat format = input.preferredFormat();
    if (input.isNull() || format.sampleRate() <= 0 || format.channelCount() <= 0
        || format.sampleFormat() == QAudioFormat::Unknown)
        return Opening::UnusableFormat;

    m_tap = std::make_unique<LevelTap>(format);
    m_tap->open(QIODevice::WriteOnly);
    // Direct, so measured() is emitted on the thread that writes to the tap; receivers must be
    // ready for that.
    connect(m_tap.get(), &LevelTap::measured, this, &AudioInput::measured, Qt::DirectConnection);
    m_source = std::make_unique<QAudioSource>(input, format);
    m_source->start(m_tap.get());
    // start() returns nothing here, so a failure shows only in the error and the state.
    if (m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
        close();
        return Opening::Failed;
    }
    // A source that stops with an error (device gone, server gone) is reported
    // once the current signal has returned, so it can be torn down safely.
    QAudioSource *source = m_source.get();
    connect(source, &QAudioSource::stateChanged, this, [this, source](QAudio::State state) {
        if (state == QAudio::StoppedState && source->error() != QAudio::NoError)
            QMetaObject::invokeMethod(
                this,
                [this, guarded = QPointer<QAudioSource>(source)] {
                    // By the time this runs the source may have been closed or replaced by another
                    // open(); only the one still in use ends the capture.
                    if (guarded && guarded == m_source.get()) {
                        close();
                        Q_EMIT broke();
                    }
                },
                Qt::QueuedConnection);
    });
    return Opening::Started;
}

void SystemAudioInput::close()
{
    if (m_source) {
        // Disconnected before stop(), whose change of state would otherwise call the handler set
        // up in open().
        m_source->disconnect(this);
        m_source->stop();
        m_source.reset();
    }
    m_tap.reset();
}

#include "SystemAudioInput.moc"
