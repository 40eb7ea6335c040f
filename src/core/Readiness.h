#pragma once

#include "core/Check.h"
#include "core/KeyState.h"
#include "engine/Engine.h"
#include "engine/PackageStatus.h"
#include "system/MicMonitor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The readiness rows shown before a meeting, from one snapshot of what they
// depend on. AppModel::checks() takes the snapshot afresh on every read.
namespace Readiness {

struct Inputs {
    MicMonitor::Permission permission = MicMonitor::Permission::Authorized;
    bool heardSound = false;
    bool onBattery = false;
    bool online = true;
    bool localSharing = false;
    std::optional<QUrl> listenerURL;
    std::optional<bool> hubReachable;
    KeyState keyState = KeyState::unknown();
    bool setupDone = false;
    QStringList speakers;
    QStringList targets;
    Engine::State engine = Engine::State::stopped();
    bool engineNotAnswering = false;
    bool hasStatus = false;
    bool meetingRunning = false;
    std::optional<QString> claudeAccess; // the status's claude_access
    QList<PackageStatus> packages;
    std::optional<QString> missingInput;
    QStringList neededDownloads;
    QString hubHost; // named in the network and credit rows
};

// What the rows' buttons do.
struct Actions {
    std::function<void()> allowMicrophone;
    std::function<void()> openPrivacySettings;
    std::function<void()> openAISettings;
    std::function<void()> restartEngine;
    std::function<void()> downloadLanguages;
};

// The rows in their fixed order: microphone, input, sound level, power,
// network, translation, languages, then the engine or its packages.
QList<Check> rows(const Inputs &inputs, const Actions &actions);

}
