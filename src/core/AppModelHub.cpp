// The own AI key, the hub's reachability, this computer's connection to its
// congregation and the billing state, as followed from start-up.
#include "core/AppModel.h"

#include "core/OnboardingProgress.h"
#include "hub/HubClient.h"
#include "hub/Keychain.h"

#include <QPointer>
#include <QSettings>

namespace {
const QString hubBilling = QStringLiteral("HubBilling");

std::optional<QString> deviceToken()
{
    std::optional<QString> token = Keychain::get(Keychain::Item::deviceToken);
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}
}

QCoro::Task<> AppModel::checkKey()
{
    const std::optional<QString> key = Keychain::get(Keychain::Item::apiKey);
    if (!key) {
        setKeyState(KeyState::missing());
        co_return;
    }
    setKeyState(KeyState::checking());
    const QPointer<AppModel> self(this);
    const std::optional<HubClient::Failure> failure = co_await HubClient::checkAPIKey(*key);
    if (self)
        setKeyState(failure ? KeyState::bad(failure->message()) : KeyState::ok());
}

QCoro::Task<> AppModel::refreshBilling()
{
    const std::optional<QString> token = deviceToken();
    if (!m_profile.setupDone || !token)
        co_return;
    const QPointer<AppModel> self(this);
    try {
        const HubClient::Billing billing = co_await HubClient::billing(*token);
        if (!self)
            co_return;
        setBilling(billing);
        QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).setValue(hubBilling, billing.mode);
    } catch (const HubClient::SignedOut &) {
        if (self)
            signOut();
    } catch (const HubClient::Error &) {
        // The last billing answer stays.
    }
}

QCoro::Task<> AppModel::checkHub()
{
    // Stamped before the probe, so the tick does not stack probes while this one waits.
    m_lastHubCheck = std::chrono::steady_clock::now();
    const QPointer<AppModel> self(this);
    const bool reachable = co_await HubClient::reachable();
    if (self)
        setHubReachable(reachable);
}

QCoro::Task<> AppModel::checkDevice()
{
    const std::optional<QString> token = deviceToken();
    if (!m_profile.setupDone || !token)
        co_return;
    const QPointer<AppModel> self(this);
    try {
        co_await HubClient::account(*token);
    } catch (const HubClient::SignedOut &) {
        if (!self)
            co_return;
        signOut();
        setMessage(QStringLiteral("This Mac was disconnected from the congregation. Set it up again to publish meetings."));
    } catch (const HubClient::Error &) {
        // Unreachable, a server error or an older hub: nothing is known.
    }
}

void AppModel::signOut()
{
    Keychain::remove(Keychain::Item::deviceToken);
    Keychain::remove(Keychain::Item::connectCode);
    OnboardingProgress::clear();
    setBilling(std::nullopt);
    QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).remove(hubBilling);
    Profile profile = m_profile;
    profile.slug.clear();
    profile.claim.clear();
    profile.setupDone = false;
    saveProfile(profile);
    restartEngine();
}
