/*
 * Joins the engine, the hub account and the system watchers into one observable model: their
 * signals come in through subscribe(), update fields kept here, and go out again as a specific
 * signal together with the general changed(). launch() leads to an engine start only after the
 * secrets have been read. From then on the engine's status reports drive keep-awake, the meeting
 * clock, the microphone notification and the profile's languages. A periodic tick covers what the
 * signals leave out, such as an engine that is gone or a hub check that is due. Coroutines here
 * hold a life mark and stop once it is no longer current.
 */
#include "core/AppModel.h"

#include "base/InputLimits.h"
#include "base/TimeScale.h"
#include "core/HubAccount.h"
#include "core/OutputLanguage.h"
#include "core/glossary/Glossaries.h"
#include "engine/client/Engine.h"
#include "engine/client/EngineRequests.h"
#include "hub/HubAddress.h"
#include "hub/client/Keychain.h"
#include "system/KeepAwake.h"
#include "system/MicMonitor.h"
#include "system/NetworkWatch.h"
#include "system/Notifier.h"
#include "system/Power.h"
#include "system/ScreenWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {
// Uses the part handed in, or builds a default one from the arguments. Either way the model
// becomes its QObject parent and deletes it, so a part that is handed in must not have another
// owner.
template <class Part, class... Arguments>
Part *own(Part *given, QObject *owner, Arguments &&...arguments)
{
    Part *part = given ? given : new Part(std::forward<Arguments>(arguments)...);
    part->setParent(owner);
    return part;
}
}

AppModel::AppModel(Parts parts, QObject *parent)
    : QObject(parent)
    , m_profile(Profile::load())
    , m_engine(own(parts.engine, this))
    , m_hub(new HubAccount(this))
    , m_glossaries(new Glossaries(m_engine, this))
    , m_mic(own(parts.mic, this))
    , m_network(own(parts.network, this))
    , m_keepAwake(own(parts.keepAwake, this))
    , m_power(own(parts.power, this))
    , m_notifier(own(parts.notifier, this))
    , m_screens(own(parts.screens, this))
{
    // Queued behind the hub account's read of the device token.
    m_apiKeyReading = Keychain::get(Keychain::Item::apiKey).then(this, [this](const std::optional<QString> &key) {
        // m_apiKeyReading is the future of this continuation, not of the Keychain read itself:
        // once it is finished, the key is already in place.
        m_apiKey = key;
    });
    m_onBattery = m_power->onBattery();
    subscribe();
}

AppModel::AppModel(QObject *parent)
    : AppModel(Parts(), parent)
{
}

AppModel::~AppModel()
{
    // The engine outlives nothing of ours: its callback must not reach a half-destroyed model.
    m_engine->setOnRunning({});
}

const PublishedEngine *AppModel::engine() const
{
    return m_engine;
}

AppModel &AppModel::shared()
{
    // Left undeleted on purpose of lifetime: no destructor runs for it during static teardown,
    // when the application object may already be gone.
    static AppModel *model = new AppModel();
    return *model;
}

void AppModel::subscribe()
{
    // What the readiness list and the console's summary read. The transcript and the log are
    // left out: they change with every line, and only the views showing them follow them.
    for (auto signal : {&PublishedEngine::stateChanged, &PublishedEngine::statusChanged, &PublishedEngine::notAnsweringChanged,
                        &PublishedEngine::packagesChanged, &PublishedEngine::settingsChanged})
        connect(m_engine, signal, this, &AppModel::changed);
    connect(m_mic, &MicMonitor::permissionChanged, this, &AppModel::changed);
    connect(m_mic, &MicMonitor::heardSoundChanged, this, &AppModel::changed);
    connect(m_network, &NetworkWatch::onlineChanged, this, &AppModel::changed);
    connect(m_hub, &HubAccount::billingChanged, this, &AppModel::billingChanged);
    connect(m_hub, &HubAccount::billingChanged, this, &AppModel::changed);
    connect(m_hub, &HubAccount::revoked, this, &AppModel::signOut);
    // The profile keeps the congregation's main address as the last e-mail change left it.
    connect(m_hub, &HubAccount::mainEmailTaken, this, [this](const QString &address) {
        // Changed on a copy, because saveProfile() is what replaces m_profile, signals the change
        // and writes it.
        Profile profile = m_profile;
        profile.email = address;
        saveProfile(profile);
    });

    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(TimeScale::scaled(10s));
    connect(&m_tick, &QTimer::timeout, this, &AppModel::tick);
    m_tick.start();

    auto followStatus = [this] {
        const std::optional<EngineStatus> &status = m_engine->status();
        followRunning(status);
        micWarningChanged(status);
        followEngineMeeting(status);
    };
    connect(m_engine, &PublishedEngine::statusChanged, this, followStatus);
    // Run once by hand as well: a status the engine part already holds would otherwise wait for
    // the next change.
    followStatus();
    // A stop that found the engine silent said so on the message line; once it answers, that no longer holds.
    connect(m_engine, &PublishedEngine::notAnsweringChanged, this, [this] {
        // Compared with this one text, so a message about anything else stays.
        if (!m_engine->notAnswering() && m_message == PublishedEngine::notAnsweringText)
            setMessage(std::nullopt);
    });

    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, &AppModel::refreshPreview);
    connect(m_screens, &ScreenWatch::screensSlept, this, [this] { setScreensAsleep(true); });
    connect(m_screens, &ScreenWatch::screensWoke, this, [this] { setScreensAsleep(false); });
    connect(m_screens, &ScreenWatch::sessionResigned, this, [this] { setScreensAsleep(true); });
    connect(m_screens, &ScreenWatch::sessionActivated, this, [this] { setScreensAsleep(false); });

    // This is a plain callback and not a Qt connection, so Qt does not cut it when the model goes.
    // The mark guards it, besides the destructor clearing it.
    m_engine->setOnRunning([this, life = m_life.mark()] {
        if (life.current())
            engineStarted();
    });
    connect(m_mic, &MicMonitor::devicesChanged, this, [this] { m_engine->loadSettings(); });
    connect(m_power, &Power::onBatteryChanged, this, &AppModel::readPower);
}

void AppModel::tick()
{
    readPower();
    // The status followers ignore an absent status: an engine gone during a meeting is noticed here.
    if (!m_engine->status() && m_engine->state().kind() != PublishedEngine::State::Running)
        m_keepAwake->set(false);
    // The thresholds sit one second under a multiple of the 10 s tick, so a slightly early tick
    // still counts. With the hub reachable, a check made 60 s ago is due and one made 50 s ago is
    // not; otherwise one made 10 s ago is due already.
    const auto threshold = TimeScale::scaled(m_hubReachable == true ? 59s : 9s);
    if (!m_lastHubCheck || std::chrono::steady_clock::now() - *m_lastHubCheck > threshold)
        checkHub();
}

void AppModel::readPower()
{
    setOnBattery(m_power->onBattery());
}

// Turns the pipeline's report into keep-awake, the meeting's start and a postponed restart. An
// absent status changes nothing, so a gap in the reports does not end the meeting shown.
void AppModel::followRunning(const std::optional<EngineStatus> &status)
{
    if (!status)
        return;
    const EngineStatus::Pipeline &pipeline = status->pipeline;
    m_keepAwake->set(pipeline.running);
    if (pipeline.running) {
        // The start is taken once per meeting: later reports leave it alone until the pipeline has
        // stopped. started_at counts seconds, so 1000.25 becomes 1000250 ms.
        if (!m_meetingStarted && pipeline.started_at)
            setMeetingStarted(QDateTime::fromMSecsSinceEpoch(std::llround(*pipeline.started_at * 1000), Qt::UTC));
    } else {
        if (m_meetingStarted)
            setMeetingStarted(std::nullopt);
        if (m_restartAfterMeeting) {
            // Cleared before the restart, so a status that arrives because of it cannot ask for a
            // second one.
            m_restartAfterMeeting = false;
            restartEngine();
        }
    }
}

// Posts one notification per spell of warnings. The flag goes up with the first report and comes
// down when micWarning() has nothing to say, which includes the end of the meeting. A warning
// whose text changes within the same spell posts nothing new.
void AppModel::micWarningChanged(const std::optional<EngineStatus> &status)
{
    if (!status)
        return;
    if (const std::optional<QString> warning = micWarning()) {
        if (m_micWarningShown)
            return;
        m_micWarningShown = true;
        m_notifier->post(QStringLiteral("mic-warning"), QStringLiteral("Vorlune: check the microphone"),
                         InputLimits::readable(*warning));
        return;
    }
    m_micWarningShown = false;
}

void AppModel::followEngineMeeting(const std::optional<EngineStatus> &status)
{
    // While a meeting of ours is on its way the engine still reports the one before it, which
    // is no change of its own: taking it would undo the operator's choice.
    if (!m_profile.setupDone || !status || !status->meeting || m_meetingPushes > 0)
        return;
    const EngineStatus::Meeting &meeting = *status->meeting;
    if (m_lastEngineMeeting == meeting)
        return;
    const bool firstSeen = !m_lastEngineMeeting;
    // Recorded before the checks below, so a report that is not copied is not looked at again
    // until it differs.
    m_lastEngineMeeting = meeting;
    // With no earlier meeting on record, the report only becomes the baseline and the saved
    // profile wins. If the profile says German and the first report says French, German stays; a
    // later report of Spanish is a change and is copied. Empty lists do not overwrite the
    // operator's choice.
    if (firstSeen || meeting.speakers.isEmpty() || meeting.targets.isEmpty()
        || (meeting.speakers == m_profile.speakers && meeting.targets == m_profile.targets))
        return;
    Profile profile = m_profile;
    profile.speakers = meeting.speakers;
    profile.targets = meeting.targets;
    saveProfile(profile);
}

void AppModel::launch()
{
    QStringList codes;
    for (const OutputLanguage &language : OutputLanguage::all())
        codes.append(language.id());
    m_engine->setPackageLanguages(codes);
    checkHub();
    // Not awaited: the task runs on by itself, and launch() returns while the secrets may still be
    // on their way.
    startWithSecrets();
}

QCoro::Task<> AppModel::startWithSecrets()
{
    // The engine gets the key and the hub link through its environment: a Keychain that answers
    // late (one waiting for the operator to unlock it) delays the start rather than starting the
    // engine without them.
    const Era::Mark life = m_life.mark();
    co_await m_apiKeyReading;
    // Asked after each wait, before a member is touched again: the model may have been destroyed
    // in the meantime.
    if (!life.current())
        co_return;
    co_await m_hub->tokenReading();
    if (!life.current())
        co_return;
    m_engine->start(engineEnvironment());
    checkKey();
    refreshBilling();
    checkDevice();
}

bool AppModel::secretsRead() const
{
    return m_apiKeyReading.isFinished() && m_hub->tokenReading().isFinished();
}

// Does nothing while a secret is still being read. After launch(), startWithSecrets() is then
// still waiting and starts the engine itself, with the environment as it stands at that point.
void AppModel::restartEngine()
{
    if (secretsRead())
        m_engine->restart(engineEnvironment());
}

void AppModel::stopEngine()
{
    m_engine->stop();
}

// --- published values ---------------------------------------------------------

void AppModel::setProfile(const Profile &profile)
{
    // Signals without comparing, unlike the setters below, so setting an equal profile also
    // reaches the views.
    m_profile = profile;
    Q_EMIT profileChanged();
    Q_EMIT changed();
}

// The new profile takes effect in memory even when it cannot be written; the failure then goes to
// the message line. A later save that succeeds takes back only a message with this prefix.
void AppModel::saveProfile(const Profile &profile)
{
    static const QString failed = QStringLiteral("Could not save the congregation's settings: ");
    setProfile(profile);
    if (const std::optional<QString> failure = m_profile.save())
        setMessage(failed + *failure + u'.');
    else if (m_message && m_message->startsWith(failed))
        setMessage(std::nullopt); // saved at last
}

// Like the setters after it, this one stays silent on an unchanged value, so repeated checks do
// not wake the views.
void AppModel::setKeyState(const KeyState &state)
{
    if (state == m_keyState)
        return;
    m_keyState = state;
    Q_EMIT keyStateChanged();
    Q_EMIT changed();
}

void AppModel::setHubReachable(bool reachable)
{
    if (m_hubReachable == reachable)
        return;
    m_hubReachable = reachable;
    Q_EMIT hubReachableChanged();
    Q_EMIT changed();
}

void AppModel::setOnBattery(bool onBattery)
{
    if (onBattery == m_onBattery)
        return;
    m_onBattery = onBattery;
    Q_EMIT onBatteryChanged();
    Q_EMIT changed();
}

void AppModel::setMessage(const std::optional<QString> &message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
    Q_EMIT changed();
}

// Measured on the steady clock, so setting the computer's time during a meeting does not make the
// elapsed time jump.
std::optional<std::chrono::milliseconds> AppModel::meetingElapsed() const
{
    if (!m_meetingStarted)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::steady() - m_meetingSteadyStart);
}

void AppModel::setMeetingStarted(const std::optional<QDateTime> &started)
{
    if (started == m_meetingStarted)
        return;
    m_meetingStarted = started;
    if (started) {
        // At most a century either way: the monotonic clock's range is finite.
        constexpr qint64 century = 100LL * 366 * 24 * 3600 * 1000;
        const std::chrono::milliseconds since(std::clamp(started->msecsTo(Clock::wall()), -century, century));
        // Carries the wall-clock start over to the steady clock. For a meeting that began 90 s ago
        // this point lies 90 s back, so meetingElapsed() begins at 90 s; a start that lies ahead
        // gives a negative elapsed time.
        m_meetingSteadyStart = Clock::steady() - since;
    }
    Q_EMIT meetingStartedChanged();
    Q_EMIT changed();
}

const std::optional<Hub::Billing> &AppModel::billing() const
{
    return m_hub->billing();
}

// --- derived values -----------------------------------------------------------

bool AppModel::meetingRunning() const
{
    return EngineStatus::meetingRunning(m_engine->status());
}

std::optional<QString> AppModel::micWarning() const
{
    const std::optional<EngineStatus> &status = m_engine->status();
    // status is dereferenced without a check of its own, which relies on meetingRunning() being
    // false when there is no status. micName() depends on the same rule.
    if (meetingRunning() && status->mic_warning && !status->mic_warning->isEmpty())
        return status->mic_warning;
    return std::nullopt;
}

std::optional<QString> AppModel::micName() const
{
    const std::optional<EngineStatus> &status = m_engine->status();
    if (meetingRunning() && status->mic_name && !status->mic_name->isEmpty())
        return status->mic_name;
    return std::nullopt;
}

// The engine's settings come before its status report. With neither at hand the answer is false,
// and the callers below turn to the hub's page and counts.
bool AppModel::localSharing() const
{
    std::optional<QString> sharing;
    if (const std::optional<EngineSettings> &settings = m_engine->settings(); settings && settings->settings.server.sharing)
        sharing = settings->settings.server.sharing;
    else if (const std::optional<EngineStatus> &status = m_engine->status())
        sharing = status->sharing;
    return sharing == QLatin1String("local");
}

std::optional<QUrl> AppModel::listenerURL() const
{
    if (localSharing()) {
        const std::optional<EngineStatus> &status = m_engine->status();
        if (!status || !status->listener_url)
            return std::nullopt;
        // Strict parsing rejects a malformed address instead of repairing it, so the views get no
        // link rather than a wrong one.
        const QUrl url(*status->listener_url, QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty())
            return std::nullopt;
        return url;
    }
    if (m_profile.slug.isEmpty())
        return std::nullopt;
    return AppPaths::hubPage(m_profile.slug);
}

qint64 AppModel::listeners() const
{
    const std::optional<EngineStatus> &status = m_engine->status();
    if (!status)
        return 0;
    if (localSharing())
        return status->listeners.captions;
    // When the sharing is not local, the count comes from the engine's link to the hub; a link
    // that is absent or carries no count reads as 0.
    const std::optional<EngineStatus::Link> &link = status->engine.client;
    return link && link->listeners ? link->listeners->captions : 0;
}

// Unlike the total, this tells zero from unknown: nothing is returned when no count for the
// language can be given.
std::optional<qint64> AppModel::listeners(const QString &code) const
{
    const std::optional<EngineStatus> &status = m_engine->status();
    if (localSharing()) {
        if (!status || !status->pipeline.channels)
            return std::nullopt;
        const auto channel = status->pipeline.channels->constFind(code);
        if (channel == status->pipeline.channels->constEnd() || !channel->listeners)
            return std::nullopt;
        return channel->listeners->captions;
    }
    if (status && status->engine.client && status->engine.client->listeners_by_lang) {
        const QMap<QString, EngineStatus::Listeners> &byLanguage = *status->engine.client->listeners_by_lang;
        if (const auto entry = byLanguage.constFind(code); entry != byLanguage.constEnd())
            return entry->captions;
    }
    // The hub named no count for this language. A total of 0 still settles it as 0, but with a
    // total of 5 its share cannot be known.
    if (listeners() == 0)
        return 0;
    return std::nullopt;
}

// Ends stale when the model went away during the wait, and otherwise passes on the engine's own
// outcome. Whether a meeting runs is asked after the wait, since one may have begun meanwhile.
QCoro::Task<Outcome<>> AppModel::setSharing(bool local)
{
    const Era::Mark life = m_life.mark();
    const Outcome<> outcome = co_await m_engine->set(EngineRequests::sharing(local));
    if (!life.current())
        co_return Outcome<>::stale();
    // During a meeting the engine keeps its listener address until it restarts anyway.
    if (!meetingRunning())
        restartEngine();
    co_return outcome;
}

// --- microphone preview -------------------------------------------------------

bool AppModel::previewWanted() const
{
    // Without a GUI application there is no state to ask, and the application counts as shown.
    bool applicationShown = true;
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        applicationShown = application->applicationState() == Qt::ApplicationActive;
    return m_meterViews > 0 && m_mainWindowVisible && !m_screensAsleep && applicationShown;
}

// To be called after a change to anything previewWanted() reads; it starts or stops the preview to
// match.
void AppModel::refreshPreview()
{
    if (previewWanted())
        startMicPreview();
    else
        m_mic->stop();
}

void AppModel::startMicPreview()
{
    // A running meeting blocks the start here, although previewWanted() itself does not consider
    // meetings.
    if (meetingRunning() || !previewWanted())
        return;
    const std::optional<EngineSettings> &settings = m_engine->settings();
    // The configured device is asked for only once the settings have arrived and missingInput()
    // reports nothing. Until then the preview starts without a device name.
    if (settings && !missingInput())
        m_mic->start(settings->settings.audio.input_device);
    else
        m_mic->start(QString());
}

void AppModel::meterAppeared()
{
    // Only the step from 0 to 1 matters: a second meter changes nothing about whether the preview
    // is wanted.
    if (m_meterViews++ == 0)
        refreshPreview();
}

void AppModel::meterDisappeared()
{
    const int before = m_meterViews;
    // A surplus call is absorbed: at 0 the count stays 0 and nothing is refreshed. Going from 2 to
    // 1 keeps the preview, and from 1 to 0 stops it.
    m_meterViews = std::max(0, before - 1);
    if (before == 1)
        refreshPreview();
}

void AppModel::setMainWindowVisible(bool visible)
{
    if (visible == m_mainWindowVisible)
        return;
    m_mainWindowVisible = visible;
    refreshPreview();
}

void AppModel::openSettings(std::optional<SettingsPage> page)
{
    // Remembered before the signal goes out, so that whoever answers it can already find the page.
    if (page)
        SettingsPages::remember(*page);
    Q_EMIT settingsRequested();
}

// Screen sleep and a resigned session share this one flag, and the latest of their signals
// decides.
void AppModel::setScreensAsleep(bool asleep)
{
    m_screensAsleep = asleep;
    refreshPreview();
}
