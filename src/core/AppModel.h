#pragma once

#include "base/Clock.h"
#include "base/Era.h"
#include "base/Outcome.h"
#include "base/Problem.h"
#include "core/Check.h"
#include "core/HubAccount.h"
#include "core/KeyState.h"
#include "core/Profile.h"
#include "core/SettingsPage.h"
#include "engine/PublishedEngine.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class Engine;
class Glossaries;
class KeepAwake;
class MicMonitor;
class NetworkWatch;
class Notifier;
class Power;
class ScreenWatch;

// The one application model: owns the engine, the microphone preview, the
// network watcher and the keep-awake holder, follows the engine's status,
// keeps the computer awake during a meeting, probes the hub, and offers the
// operations every window calls. Lives on the main thread for the whole run.
//
// Views bind to the signals of what they show: each published value has its
// own, the engine announces its state, status, packages, settings, transcript
// and log. changed() is for views of the readiness list and the meeting's
// summary, which read nearly everything: it fires on every change of a
// published value, of the engine's state, status, packages or settings and of
// whether it answers, of the microphone's permission or sound, and of the
// network; never for a transcript line or a log line. Everything derived is
// computed afresh on each read.
class AppModel final : public QObject {
    Q_OBJECT

public:
    using KeyState = ::KeyState;

    // Which side of the meeting a language choice belongs to.
    enum class LanguageRole { Speaker, Target };

    // The collaborators the model owns. Any left empty is created with the
    // system's services; tests hand in their own.
    struct Parts {
        Engine *engine = nullptr;
        MicMonitor *mic = nullptr;
        NetworkWatch *network = nullptr;
        KeepAwake *keepAwake = nullptr;
        Power *power = nullptr;
        Notifier *notifier = nullptr;
        ScreenWatch *screens = nullptr;
    };

    // Takes ownership of the given parts; loads the profile and installs the subscriptions.
    explicit AppModel(Parts parts, QObject *parent = nullptr);
    // With the system's services.
    explicit AppModel(QObject *parent = nullptr);
    ~AppModel() override;

    // The application's model, created with the system's services on first use.
    static AppModel &shared();

    // Owned parts; never replaced. What the engine publishes; its work goes through the model.
    const PublishedEngine *engine() const;
    MicMonitor *mic() const { return m_mic; }
    NetworkWatch *network() const { return m_network; }
    KeepAwake *keepAwake() const { return m_keepAwake; }
    // This computer's link to its congregation and every hub request made with it.
    HubAccount *hubAccount() const { return m_hub; }
    // The engine's glossaries as the glossary pane reads and saves them.
    Glossaries *glossaries() const { return m_glossaries; }

    // Published values.
    const Profile &profile() const { return m_profile; }
    // Publishes the profile; does not save it.
    void setProfile(const Profile &profile);
    // Publishes the profile and saves it to its file. A profile that cannot be saved stays as set
    // and the reason is put on the message line, until a later save succeeds.
    void saveProfile(const Profile &profile);
    const KeyState &keyState() const { return m_keyState; }
    std::optional<bool> hubReachable() const { return m_hubReachable; }
    bool onBattery() const { return m_onBattery; }
    const std::optional<QString> &message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);
    const std::optional<QDateTime> &meetingStarted() const { return m_meetingStarted; }
    // How long the meeting has run since `meetingStarted`, measured on the monotonic clock (the
    // start date is converted once), so that a wall clock set back or forward does not move it;
    // negative while that date lies ahead. None without a start date.
    std::optional<std::chrono::milliseconds> meetingElapsed() const;
    const std::optional<Hub::Billing> &billing() const;

    // Asks the application to open the settings window (or bring it forward) on its remembered
    // tab; with a page, that page is remembered first, so an open window switches to it at once.
    void openSettings(std::optional<SettingsPage> page = std::nullopt);

    // Called once when the application has finished launching. The engine starts, and the key,
    // billing and this computer's link are checked, once the Keychain items have been read.
    void launch();
    // Whether the Keychain items the model keeps (the AI key here, the device token in the hub
    // account) have been read; their reads start when the model is made.
    bool secretsRead() const;
    // The engine's extra environment, built afresh from the profile, the Keychain items as read or
    // stored since, and the hub address.
    QMap<QString, QString> engineEnvironment() const;
    // Restarts the engine with a fresh environment. Before the Keychain items have been read it
    // does nothing: the engine has not started yet, and launch() starts it with them.
    void restartEngine();
    // The quit path: returns only after a running engine has exited.
    void stopEngine();

    // Derived values, computed on every read.
    bool meetingRunning() const;
    std::optional<QString> micWarning() const;
    std::optional<QString> micName() const;
    bool localSharing() const;
    std::optional<QUrl> listenerURL() const;
    qint64 listeners() const;
    std::optional<qint64> listeners(const QString &code) const;

    // Chooses sharing on this network (true) or through the hub (false).
    QCoro::Task<Outcome<>> setSharing(bool local);

    // The microphone preview runs while a level meter is shown in a visible
    // window, the screens are awake, the application is active and no meeting runs.
    bool previewWanted() const;
    void refreshPreview();
    void startMicPreview();
    void meterAppeared();
    void meterDisappeared();
    bool mainWindowVisible() const { return m_mainWindowVisible; }
    // Set by the main window's visibility probe; refreshes the preview when the value changes.
    void setMainWindowVisible(bool visible);

    // Meeting and language operations.
    bool isOn(const QString &code, LanguageRole role) const;
    std::optional<PackageStatus> package(const QString &id) const;
    // Where a language's package stands: none before the engine has listed its packages, missing
    // when it lists none for the language.
    std::optional<PackageState> packageState(const QString &code) const;
    QStringList neededDownloads() const;
    QList<PackageStatus> downloads() const;
    std::optional<QString> missingInput() const;
    // Switches a language on or off; returns the refusal to show.
    std::optional<QString> toggle(const QString &code, LanguageRole role);
    // Asks the engine for a language's package, or for those the meeting needs (a retry). Nothing
    // is told of a refusal: the packages show how the download goes.
    QCoro::Task<Outcome<>> downloadLanguage(QString code);
    QCoro::Task<Outcome<>> downloadNeeded();
    void setMeeting(const QStringList &speakers, const QStringList &targets);
    QCoro::Task<> pushMeeting();
    QCoro::Task<> pushChurch();
    // Brings a freshly launched engine up to date; runs as its own task.
    void engineStarted();
    QCoro::Task<> downloadEnglishOnce();
    // Why a language's package may not be removed now: it is in the running meeting.
    std::optional<QString> removalRefusal(const QString &code) const;
    // Removes a language's package. Refused: in the running meeting, the meeting's only language
    // of a side, or the engine's text ("Could not remove it." without one).
    QCoro::Task<Outcome<>> removeLanguage(QString code);
    void finishSetup();
    void writeMeeting() const;
    // Chooses the engine's input and goes back to mixing its channels.
    QCoro::Task<Outcome<>> chooseInput(QString name);
    // Refused: the engine's text, "Could not start." without one; the refusal is also the message.
    QCoro::Task<Outcome<>> startMeeting();
    // Asks the engine to stop the meeting. Once it has, the clock goes; when it refuses or does not
    // answer, its error text is the message and the clock stays.
    QCoro::Task<Outcome<>> stopMeeting();

    // The engine's settings that the panes and cards change. A refusal carries the engine's text
    // when it gave one, and nothing shows it: the control shows the settings the engine reloads.
    QCoro::Task<Outcome<>> setTranslationModel(QString model);
    QCoro::Task<Outcome<>> setVoice(QString code, EngineSettings::VoiceOption voice);
    QCoro::Task<Outcome<>> setSpeed(QString code, double speed);
    QCoro::Task<Outcome<>> setVolume(double volume);
    QCoro::Task<Outcome<>> setInputChannel(qint64 channel);
    QCoro::Task<Outcome<>> setInputGain(double gain);
    // Reads the engine's settings again (a language page does when its package changes).
    QCoro::Task<> reloadEngineSettings();
    // Every listening phone hears a short sentence in its language.
    QCoro::Task<Outcome<>> playTestSentence();
    // The engine's printable sign with the listener link: its page "print".
    QUrl signAddress() const;

    // Readiness before a meeting, computed on every read.
    QList<Check> checks() const;
    bool canStart() const;
    int problems() const;
    // Why a meeting cannot start now, as Start tells it: the engine not answering, else the items
    // marked in red; none when it can.
    std::optional<QString> startRefusal() const;
    // What the top bar says of an engine that runs and does not answer, also during a meeting;
    // none while it answers.
    std::optional<QString> engineNotice() const;

    // Key, hub and billing state followed from start-up. checkKey() tests the AI key as read from
    // the Keychain (waiting for the read) or saved since.
    QCoro::Task<> checkKey();
    // Re-reads billing once set-up is done; stale before.
    QCoro::Task<Outcome<>> refreshBilling();
    QCoro::Task<> checkHub();
    QCoro::Task<> checkDevice();
    // Signs this computer in with a code that reached the operator `way`: redeems it at the hub and
    // joins with the answer, which is stored even when the view that asked has gone (the code is
    // spent). Done with the congregation's billing mode.
    QCoro::Task<Outcome<Hub::BillingMode>> signIn(QString code, HubAccount::CodeWay way);
    // Connects this computer with the hub's answer to a redeemed code: stores the device token,
    // then copies the congregation into the profile, saves it and hands the church's name to the
    // engine. Refused when the Keychain refuses the token: then nothing else has changed, and the
    // same answer can be joined again (a code works only once). Stale when the computer was signed
    // out while it was stored.
    QCoro::Task<Outcome<>> join(Hub::Joined joined);
    // Disconnects this computer from its congregation and restarts the engine without the hub link;
    // answers to requests made before then are no longer taken.
    void signOut();
    // Checks a pasted AI key with the vendor and stores it only once accepted, then restarts the
    // engine with it. Stale when a newer save or check started meanwhile.
    QCoro::Task<Outcome<>> saveKey(QString key);
    // Whether the congregation pays the AI vendor with its own key; computed on every read.
    bool ownKeyBilling() const;
    // Changes the listener page address at the hub, and takes it into the profile.
    QCoro::Task<Outcome<>> changeSlug(QString slug);

    // Records the consent to share the engine's logs and tells the running engine.
    void setShareLogs(bool on);
    // Sends the engine's diagnostic log of the last seven days and the facts line to support; done
    // with the hub's reference.
    QCoro::Task<Outcome<qint64>> sendLogsToSupport(QString note);

Q_SIGNALS:
    void changed();
    void profileChanged();
    void keyStateChanged();
    void hubReachableChanged();
    void onBatteryChanged();
    void messageChanged();
    void meetingStartedChanged();
    void billingChanged();
    // signOut() ran: the first-run flow starts again at its first step.
    void signedOut();
    // openSettings() was called: the shell opens the window, an open window re-reads its tab.
    void settingsRequested();

private:
    void subscribe();
    // The message left on the console when the hub disconnected this computer.
    static QString disconnectedText();
    void tick();
    void followRunning(const std::optional<EngineStatus> &status);
    void micWarningChanged(const std::optional<EngineStatus> &status);
    void followEngineMeeting(const std::optional<EngineStatus> &status);
    void readPower();
    void setScreensAsleep(bool asleep);
    QCoro::Task<> runEngineStarted();
    QCoro::Task<> startWithSecrets();
    QCoro::Task<> runSetMeeting();
    QCoro::Task<Outcome<>> requestDownload(QStringList codes);
    void setKeyState(const KeyState &state);
    void setHubReachable(bool reachable);
    void setOnBattery(bool onBattery);
    void setMeetingStarted(const std::optional<QDateTime> &started);

    Profile m_profile;
    KeyState m_keyState = KeyState::unknown();
    std::optional<bool> m_hubReachable;
    bool m_onBattery = false;
    std::optional<QString> m_message;
    std::optional<QDateTime> m_meetingStarted;
    Clock::Steady::time_point m_meetingSteadyStart;

    Engine *m_engine;
    HubAccount *m_hub;
    Glossaries *m_glossaries;
    MicMonitor *m_mic;
    NetworkWatch *m_network;
    KeepAwake *m_keepAwake;
    Power *m_power;
    Notifier *m_notifier;
    ScreenWatch *m_screens;

    QTimer m_tick;
    std::optional<std::chrono::steady_clock::time_point> m_lastHubCheck; // none: never probed
    bool m_micWarningShown = false;
    std::optional<EngineStatus::Meeting> m_lastEngineMeeting;
    int m_meetingPushes = 0;
    bool m_mainWindowVisible = false;
    int m_meterViews = 0;
    // The AI key as read from the Keychain at start-up, or as stored since.
    std::optional<QString> m_apiKey;
    QFuture<void> m_apiKeyReading;
    // Key saves and launch-time checks: only the newest may set the key state.
    Era m_keyChecks;
    // A key was stored during a meeting: the engine takes it once the meeting has ended.
    bool m_restartAfterMeeting = false;
    bool m_screensAsleep = false;
    // Ends with the model: work that waited touches it only while this is current.
    Era m_life;
};
