// The readiness list before a meeting, from the model's current state.

#include "core/AppModel.h"

#include "core/Readiness.h"
#include "engine/client/Engine.h"
#include "hub/HubAddress.h"
#include "system/MicMonitor.h"
#include "system/NetworkWatch.h"

#include <QDesktopServices>

// Copies the model's present state into one set of inputs and hands it, with the callbacks for the
// rows' buttons, to Readiness::rows(), which makes the list. canStart() and problems() each build
// that list anew and look for rows in the Bad state, and startRefusal() turns the answer of
// canStart() into text. Nothing is kept between calls, so two calls may differ when the state has
// changed in between.
QList<Check> AppModel::checks() const
{
    Readiness::Inputs in;
    in.permission = m_mic->permission();
    in.heardSound = m_mic->heardSound();
    in.onBattery = m_onBattery;
    in.online = m_network->online();
    in.localSharing = localSharing();
    in.listenerURL = listenerURL();
    in.hubReachable = m_hubReachable;
    in.keyState = m_keyState;
    in.setupDone = m_profile.setupDone;
    in.speakers = m_profile.speakers;
    in.targets = m_profile.targets;
    in.engine = m_engine->state();
    in.engineNotAnswering = m_engine->notAnswering();
    in.hasStatus = m_engine->status().has_value();
    in.meetingRunning = meetingRunning();
    // The status is optional: it is read only when there is one, and hasStatus tells the rows
    // which case they have.
    if (in.hasStatus)
        in.claudeAccess = m_engine->status()->claude_access;
    in.packages = m_engine->packages();
    in.missingInput = missingInput();
    in.neededDownloads = neededDownloads();
    in.hubHost = HubAddress::hostForMessages();

    // The rows' buttons may be pressed after the model is gone: they do nothing then.
    auto *self = const_cast<AppModel *>(this);
    // Each callback that uses the model carries a copy of this mark and tests it before touching
    // the bare pointer, which dangles once the model is gone.
    const Era::Mark life = m_life.mark();
    Readiness::Actions actions;
    actions.allowMicrophone = [self, life] {
        if (!life.current())
            return;
        self->mic()->requestPermission();
        self->startMicPreview();
    };
    actions.openPrivacySettings = [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone")));
    };
    actions.openAISettings = [self, life] {
        if (life.current())
            self->openSettings(SettingsPage::ai);
    };
    actions.restartEngine = [self, life] {
        if (life.current())
            self->restartEngine();
    };
    actions.downloadLanguages = [self, life] {
        if (life.current())
            self->downloadNeeded();
    };
    return Readiness::rows(in, actions);
}

bool AppModel::canStart() const
{
    // Tested apart from the rows: a list without a Bad row is not enough while the engine is in
    // another state than Running.
    if (m_engine->state().kind() != PublishedEngine::State::Running)
        return false;
    for (const Check &check : checks()) {
        if (check.state == Check::State::Bad)
            return false;
    }
    return true;
}

std::optional<QString> AppModel::startRefusal() const
{
    // Comes first, so that an engine that does not answer is named as the reason even when rows
    // are red too.
    if (m_engine->notAnswering())
        return PublishedEngine::notAnsweringText;
    if (!canStart())
        return QStringLiteral("Fix the items marked in red first");
    return std::nullopt;
}

std::optional<QString> AppModel::engineNotice() const
{
    return m_engine->notAnswering() ? std::optional(PublishedEngine::notAnsweringText) : std::nullopt;
}

int AppModel::problems() const
{
    int bad = 0;
    // Only Bad counts: two Bad rows among five give 2, whatever the state of the other three.
    for (const Check &check : checks())
        bad += check.state == Check::State::Bad ? 1 : 0;
    return bad;
}
