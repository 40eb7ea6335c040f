// The own AI key, the hub's reachability, this computer's connection to its
// congregation, the billing state and the listener page address.
#include "core/AppModel.h"

#include "base/Deployment.h"
#include "base/InputLimits.h"
#include "base/Preferences.h"
#include "core/HubAccount.h"
#include "core/OnboardingProgress.h"
#include "core/Slug.h"
#include "hub/client/HubClient.h"
#include "hub/client/Keychain.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

QCoro::Task<> AppModel::checkKey()
{
    const Era::Mark check = m_keyChecks.next();
    co_await m_apiKeyReading;
    // A key saved meanwhile has the last word.
    if (!check.current())
        co_return;
    if (!m_apiKey) {
        setKeyState(KeyState::missing());
        co_return;
    }
    setKeyState(KeyState::checking());
    const std::optional<HubClient::Failure> failure = co_await HubClient::checkAPIKey(*m_apiKey);
    // A key saved meanwhile has the last word.
    if (check.current())
        setKeyState(failure ? KeyState::bad(failure->message()) : KeyState::ok());
}

QCoro::Task<Outcome<>> AppModel::refreshBilling()
{
    if (!m_profile.setupDone)
        co_return Outcome<>::stale();
    co_return co_await m_hub->refreshBilling();
}

QCoro::Task<> AppModel::checkHub()
{
    // Stamped before the probe, so the tick does not stack probes while this one waits.
    m_lastHubCheck = std::chrono::steady_clock::now();
    const Era::Mark life = m_life.mark();
    const bool reachable = co_await HubClient::reachable();
    if (life.current())
        setHubReachable(reachable);
}

QString AppModel::disconnectedText()
{
    return QStringLiteral("This Mac was disconnected from the congregation. Set it up again to publish meetings.");
}

QCoro::Task<> AppModel::checkDevice()
{
    if (!m_profile.setupDone)
        co_return;
    // A refusal has signed this computer out already; the account announced it while it was there,
    // and with it this model.
    const bool revoked = co_await m_hub->checkDevice();
    if (revoked)
        setMessage(disconnectedText());
}

void AppModel::signOut()
{
    m_hub->forget();
    OnboardingProgress::clear();
    Profile profile = m_profile;
    profile.slug.clear();
    profile.claim.clear();
    profile.setupDone = false;
    saveProfile(profile);
    restartEngine();
    Q_EMIT signedOut();
}

QCoro::Task<Outcome<>> AppModel::saveKey(QString key)
{
    const QString trimmed = key.trimmed();
    const QString prefix = QString::fromLatin1(Deployment::apiKeyPrefix);
    // A key goes into an HTTP header and the engine's environment: nothing but printable,
    // unspaced characters may reach either.
    const bool printable = std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
    if (!trimmed.startsWith(prefix) || !printable)
        co_return Outcome<>::refused(
            {QStringLiteral("That doesn't look like an API key (they start with ") + prefix + QStringLiteral(").")});
    if (trimmed.size() > InputLimits::apiKeyChars)
        co_return Outcome<>::refused(
            {QStringLiteral("That is far longer than an API key. Copy the key alone and paste it again.")});
    // Only the newest save (or launch-time check) may write the Keychain and the key state, so
    // an older key never replaces a newer one, nor "bad" an "ok".
    const Era::Mark check = m_keyChecks.next();
    setKeyState(KeyState::checking());
    const std::optional<HubClient::Failure> failure = co_await HubClient::checkAPIKey(trimmed);
    if (failure) {
        if (check.current())
            setKeyState(KeyState::bad(failure->message()));
        // The key was refused whichever save is the newest.
        co_return Outcome<>::refused({failure->message()});
    }
    if (!check.current())
        co_return Outcome<>::stale();
    // Stored only once the vendor has accepted it. The key state stays "checking" until the
    // Keychain answers, which may wait for the operator to unlock it.
    const Era::Mark life = m_life.mark();
    const bool stored = co_await Keychain::set(Keychain::Item::apiKey, trimmed);
    if (!life.current())
        co_return Outcome<>::stale();
    // A newer save started while this key was being stored has the last word on the key state.
    const bool stillNewest = check.current();
    if (!stored) {
        if (stillNewest)
            setKeyState(KeyState::missing());
        co_return Outcome<>::refused({QStringLiteral(
            "Could not save the key in this Mac's Keychain. Unlock the Keychain (or allow access) and try again.")});
    }
    m_apiKey = trimmed;
    if (stillNewest)
        setKeyState(KeyState::ok());
    // Restarting now would cut every listener off: a running meeting gets the key when it ends.
    if (meetingRunning())
        m_restartAfterMeeting = true;
    else
        restartEngine();
    co_return Outcome<>::done();
}

bool AppModel::ownKeyBilling() const
{
    if (const std::optional<Hub::Billing> &known = billing())
        return known->mode == Hub::BillingMode::ownKey;
    if (Preferences::hubBilling.isSet())
        return Hub::billingMode(Preferences::hubBilling.value()) == Hub::BillingMode::ownKey;
    if (const std::optional<EngineStatus> &status = engine()->status(); status && status->claude_access)
        return *status->claude_access != ClaudeAccess::Credits;
    return m_keyState.kind() == KeyState::Ok || m_keyState.kind() == KeyState::Bad;
}

QCoro::Task<Outcome<>> AppModel::changeSlug(QString slug)
{
    // A disconnection has signed this computer out; an answer from before a sign-out changes
    // nothing. Either is stale, and only a current answer comes back to a model that is there.
    const Outcome<QString> answer = co_await m_hub->changeSlug(slug);
    if (!answer.isDone())
        co_return answer.withoutValue();
    Profile profile = m_profile;
    // The slug becomes a path of the listener link and of the engine's environment: an answer
    // that is no slug is not taken, the one sent is kept.
    profile.slug = Slug::isValid(answer.value()) ? answer.value() : slug;
    saveProfile(profile);
    // The listener address reaches the engine through its environment; a meeting keeps the old one.
    if (!meetingRunning())
        restartEngine();
    co_return Outcome<>::done();
}
