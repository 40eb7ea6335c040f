#pragma once

#include "system/LevelReadings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AudioInput;
class MicLevel;

// The application's own microphone preview before a meeting: captures the
// chosen input, publishes its level (MicLevel) and whether sound was heard
// lately. Lives on the main thread; levels measured elsewhere are handed to it.
class MicMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(Permission permission READ permission NOTIFY permissionChanged)
    Q_PROPERTY(bool heardSound READ heardSound NOTIFY heardSoundChanged)

public:
    // Microphone access. This platform asks no permission, so it reads
    // `Authorized`; the other states stay for the code that shows them.
    enum class Permission { NotDetermined, Restricted, Denied, Authorized };
    Q_ENUM(Permission)

    static constexpr int maxRetries = 5;

    explicit MicMonitor(QObject *parent = nullptr);
    // Listens to `input` instead of the system's inputs.
    explicit MicMonitor(std::unique_ptr<AudioInput> input, QObject *parent = nullptr);
    ~MicMonitor() override;

    Permission permission() const { return m_permission; }
    bool heardSound() const { return m_heardSound; }
    MicLevel *level() const { return m_level; }

    // Starts the preview. A device name (exact match; empty for the system's
    // default input) replaces the stored one and restarts a running preview;
    // no name keeps the stored one. A name no input carries uses the default.
    void start(const std::optional<QString> &device = std::nullopt);
    // Stops the preview and shows −80 again; heardSound keeps its value.
    void stop();
    // Re-reads the microphone access into `permission`; never starts the preview.
    void requestPermission();

    // Where the access is read from: this platform's source always reads Authorized; tests
    // hand in their own to reach the other states.
    static void setPermissionSource(std::function<Permission()> source);

Q_SIGNALS:
    void permissionChanged();
    void heardSoundChanged();
    // The system's list of audio devices changed (after a wanted preview was
    // restarted on the new list).
    void devicesChanged();

private:
    static Permission systemPermission();
    void readPermission();
    void push(float raw);
    void release();
    void retryLater();
    void setHeardSound(bool heard);

    std::unique_ptr<AudioInput> m_input;
    MicLevel *m_level;
    LevelReadings m_readings;
    QTimer m_retry;
    QString m_device;
    Permission m_permission;
    bool m_heardSound = false;
    bool m_capturing = false;
    bool m_wanted = false;
    int m_retries = 0;
};
