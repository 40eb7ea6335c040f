/*
 * Runs the microphone preview as a small state machine around an AudioInput. m_wanted says the
 * preview was asked for, m_capturing that the input is really open; they differ while access is
 * lacking or an opening is being retried. Measured levels arrive queued in push(), pass through
 * LevelReadings and end up in MicLevel and heardSound. A broken capture or a changed device list
 * goes through stop() and start(), which also resets the retry count.
 */
#include "system/MicMonitor.h"

#include "base/TimeScale.h"
#include "system/AudioInput.h"
#include "system/MicLevel.h"
#include "system/SystemAudioInput.h"

#include <chrono>

namespace {
double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}

MicMonitor::MicMonitor(QObject *parent)
    : MicMonitor(std::make_unique<SystemAudioInput>(), parent)
{
}

MicMonitor::MicMonitor(std::unique_ptr<AudioInput> input, QObject *parent)
    : QObject(parent)
    , m_input(std::move(input))
    , m_level(new MicLevel(this))
    , m_permission(systemPermission())
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { start(); });
    // Levels may be measured on an audio thread: always take them through the event loop.
    connect(m_input.get(), &AudioInput::measured, this, &MicMonitor::push, Qt::QueuedConnection);
    connect(m_input.get(), &AudioInput::broke, this, [this] {
        // A capture that worked and then broke starts over at once, with a fresh count of
        // retries: only openings that fail use them up.
        const bool wanted = m_wanted;
        // stop() clears m_wanted, so its value has to be copied before this call.
        stop();
        if (wanted)
            start();
    });
    connect(m_input.get(), &AudioInput::devicesChanged, this, [this] {
        // Follow an input that came or went; the stored device name stays.
        if (m_wanted) {
            stop();
            start();
        }
        Q_EMIT devicesChanged();
    });
}

MicMonitor::~MicMonitor()
{
    // Disconnected first, so that a signal sent while closing cannot restart the capture from the
    // destructor.
    m_input->disconnect(this);
    m_input->close();
}

namespace {
std::function<MicMonitor::Permission()> &permissionSource()
{
    // A static inside the function is built on first use, so it is ready even for a caller that
    // runs during static initialisation.
    static std::function<MicMonitor::Permission()> source = [] { return MicMonitor::Permission::Authorized; };
    return source;
}
}

void MicMonitor::setPermissionSource(std::function<Permission()> source)
{
    permissionSource() = std::move(source);
}

MicMonitor::Permission MicMonitor::systemPermission()
{
    return permissionSource()();
}

void MicMonitor::readPermission()
{
    const Permission now = systemPermission();
    if (now == m_permission)
        return;
    m_permission = now;
    Q_EMIT permissionChanged();
}

void MicMonitor::start(const std::optional<QString> &device)
{
    if (device && *device != m_device) {
        m_device = *device;
        stop();
    }
    // Set before the access check: a preview held back by missing access stays wanted, and a later
    // device change tries it again.
    m_wanted = true;
    readPermission();
    if (m_permission != Permission::Authorized || m_capturing)
        return;

    // indexOf gives -1 for a name that is not listed, the same index that stands for the default
    // input.
    const int index = m_device.isEmpty() ? -1 : int(m_input->deviceNames().indexOf(m_device));
    switch (m_input->open(index)) {
    case AudioInput::Opening::Started:
        m_capturing = true;
        break;
    case AudioInput::Opening::UnusableFormat:
    case AudioInput::Opening::Failed:
        retryLater();
        break;
    }
}

void MicMonitor::stop()
{
    m_wanted = false;
    m_retries = 0;
    m_retry.stop();
    release();
}

void MicMonitor::release()
{
    if (m_capturing) {
        m_input->close();
        m_capturing = false;
    }
    m_level->setDb(LevelReadings::floorDb);
    m_readings.clearHistory();
}

void MicMonitor::retryLater()
{
    // From a fresh count, one failed opening is followed by at most 5 timed retries; after that
    // only stop(), or what calls it, resets the count.
    if (m_retries >= maxRetries)
        return;
    ++m_retries;
    m_retry.start(TimeScale::scaledMs(1000));
}

void MicMonitor::requestPermission()
{
    readPermission();
}

void MicMonitor::push(float raw)
{
    // Levels queued before a stop can still arrive after it; letting them in would lift the meter
    // off the floor again.
    if (!m_capturing)
        return;
    if (const auto shown = m_readings.record(raw, m_level->db(), monotonicSeconds()))
        m_level->setDb(*shown);
    // Evaluated only when a level arrives, which is why clearing the history in release() leaves
    // heardSound as it was.
    setHeardSound(m_readings.heardSound());
}

void MicMonitor::setHeardSound(bool heard)
{
    if (heard == m_heardSound)
        return;
    m_heardSound = heard;
    Q_EMIT heardSoundChanged();
}
