// The own AI key, the hub's reachability, this computer's connection to its
// congregation, the billing state and the listener page address.
#include "core/AppModel.h"

#include "core/DeviceToken.h"
#include "core/OnboardingProgress.h"
#include "core/Slug.h"
#include "base/Deployment.h"
#include "base/Preferences.h"
#include "hub/HubClient.h"
#include "hub/Keychain.h"

#include <QPointer>

#include <algorithm>

QCoro::Task<> AppModel::checkKey()
{
    const int check = ++m_keyChecks;
    const std::optional<QString> key = Keychain::get(Keychain::Item::apiKey);
    if (!key) {
        setKeyState(KeyState::missing());
        co_return;
    }
    setKeyState(KeyState::checking());
    const QPointer<AppModel> self(this);
    const std::optional<HubClient::Failure> failure = co_await HubClient::checkAPIKey(*key);
    // A key saved meanwhile has the last word.
    if (self && check == m_keyChecks)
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
        Preferences::hubBilling.set(billing.mode);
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
    Preferences::hubBilling.remove();
    Profile profile = m_profile;
    profile.slug.clear();
    profile.claim.clear();
    profile.setupDone = false;
    saveProfile(profile);
    restartEngine();
}

QCoro::Task<std::optional<QString>> AppModel::saveKey(QString key)
{
    const QString trimmed = key.trimmed();
    const QString prefix = QString::fromLatin1(Deployment::apiKeyPrefix);
    // A key goes into an HTTP header and the engine's environment: nothing but printable,
    // unspaced characters may reach either.
    const bool printable = std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
    if (!trimmed.startsWith(prefix) || !printable)
        co_return QStringLiteral("That doesn't look like an API key (they start with ") + prefix + QStringLiteral(").");
    // Only the newest save (or launch-time check) may write the Keychain and the key state, so
    // an older key never replaces a newer one, nor "bad" an "ok".
    const int check = ++m_keyChecks;
    setKeyState(KeyState::checking());
    const QPointer<AppModel> self(this);
    const std::optional<HubClient::Failure> failure = co_await HubClient::checkAPIKey(trimmed);
    const bool newest = self && check == m_keyChecks;
    if (failure) {
        if (newest)
            setKeyState(KeyState::bad(failure->message()));
        co_return failure->message();
    }
    if (!newest)
        co_return std::nullopt;
    // Stored only once the vendor has accepted it.
    if (!Keychain::set(Keychain::Item::apiKey, trimmed)) {
        setKeyState(KeyState::missing());
        co_return QStringLiteral("Could not save the key in this Mac's Keychain. Unlock the Keychain (or allow access) and try again.");
    }
    setKeyState(KeyState::ok());
    // Restarting now would cut every listener off: a running meeting gets the key when it ends.
    if (meetingRunning())
        m_restartAfterMeeting = true;
    else
        restartEngine();
    co_return std::nullopt;
}

bool AppModel::ownKeyBilling() const
{
    const QString ownKey = QStringLiteral("own_key");
    if (m_billing)
        return m_billing->mode == ownKey;
    if (Preferences::hubBilling.isSet())
        return Preferences::hubBilling.value() == ownKey;
    if (const std::optional<EngineStatus> &status = m_engine->status(); status && status->claude_access)
        return *status->claude_access != QLatin1String("credits");
    return m_keyState.kind() == KeyState::Ok || m_keyState.kind() == KeyState::Bad;
}

QCoro::Task<std::optional<QString>> AppModel::changeSlug(QString slug)
{
    const std::optional<QString> token = deviceToken();
    if (!token)
        co_return QStringLiteral("This Mac isn't connected to a congregation.");
    const QPointer<AppModel> self(this);
    try {
        const QString answered = co_await HubClient::changeSlug(slug, *token);
        if (!self)
            co_return std::nullopt;
        Profile profile = m_profile;
        // The slug becomes a path of the listener link and of the engine's environment: an answer
        // that is no slug is not taken, the one sent is kept.
        profile.slug = Slug::isValid(answered) ? answered : slug;
        saveProfile(profile);
        // The listener address reaches the engine through its environment; a meeting keeps the old one.
        if (!meetingRunning())
            restartEngine();
        co_return std::nullopt;
    } catch (const HubClient::SignedOut &) {
        if (self)
            signOut();
        co_return std::nullopt;
    } catch (const HubClient::Error &error) {
        co_return error.text();
    }
}
