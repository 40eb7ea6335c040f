// The meeting's languages, the packages they need, the input, and starting
// and stopping a meeting.
#include "core/AppModel.h"

#include "base/AppPaths.h"
#include "base/Preferences.h"
#include "base/WholeFile.h"
#include "core/OutputLanguage.h"
#include "engine/client/Engine.h"
#include "engine/client/EngineRequests.h"
#include "system/MicMonitor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The list is a copy, so the caller's own keeps the code; repeated entries go too.
QStringList without(QStringList list, const QString &code)
{
    list.removeAll(code);
    return list;
}
}

bool AppModel::isOn(const QString &code, LanguageRole role) const
{
    return (role == LanguageRole::Speaker ? m_profile.speakers : m_profile.targets).contains(code);
}

std::optional<PackageStatus> AppModel::package(const QString &id) const
{
    for (const PackageStatus &package : m_engine->packages()) {
        if (package.id == id)
            return package;
    }
    return std::nullopt;
}

// Tells not known from not there: with no packages listed at all the answer is nothing, but a list
// that lacks this code gives Missing.
std::optional<PackageState> AppModel::packageState(const QString &code) const
{
    if (const std::optional<PackageStatus> listed = package(code))
        return listed->state;
    if (m_engine->packages().isEmpty())
        return std::nullopt;
    return PackageState::Missing;
}

// Speakers come first, and a target is added only when absent: speakers en, es with targets es, fr
// give en, es, fr.
QStringList AppModel::neededDownloads() const
{
    QStringList codes = m_profile.speakers;
    for (const QString &code : m_profile.targets) {
        if (!codes.contains(code))
            codes.append(code);
    }
    return codes;
}

QList<PackageStatus> AppModel::downloads() const
{
    QList<PackageStatus> shown;
    for (const PackageStatus &package : m_engine->packages()) {
        if (package.state == PackageState::Downloading || package.state == PackageState::Failed)
            shown.append(package);
    }
    return shown;
}

// Gives the chosen name when no listed device carries it. Nothing means it was found, none is
// chosen or the settings are not there yet.
std::optional<QString> AppModel::missingInput() const
{
    const std::optional<EngineSettings> &settings = m_engine->settings();
    if (!settings || settings->settings.audio.input_device.isEmpty())
        return std::nullopt;
    const QString &chosen = settings->settings.audio.input_device;
    for (const EngineSettings::Device &device : settings->devices) {
        if (device.name == chosen)
            return std::nullopt;
    }
    return chosen;
}

// Returns the sentence to show when the switch is turned down, or nothing once the change went to
// setMeeting.
std::optional<QString> AppModel::toggle(const QString &code, LanguageRole role)
{
    QStringList list = role == LanguageRole::Speaker ? m_profile.speakers : m_profile.targets;
    if (list.contains(code)) {
        // The last language of a side stays on: a list holding just en has size 1, below 2.
        if (list.size() < 2)
            return role == LanguageRole::Target ? QStringLiteral("Keep at least one translation language.")
                                                : QStringLiteral("At least one language must be spoken.");
        list.removeAll(code);
    } else {
        const std::optional<PackageStatus> status = package(code);
        // During a meeting a language joins only when its package is Ready, and an unlisted one
        // counts as not ready. The profile is left alone, so the operator has to switch it on
        // again. With no meeting running it is added at once, and runSetMeeting asks for the
        // package.
        if (meetingRunning() && (!status || status->state != PackageState::Ready)) {
            requestDownload({code});
            return OutputLanguage::name(code) + QStringLiteral(" is downloading. Switch it on when it's ready.");
        }
        list.append(code);
    }
    if (role == LanguageRole::Speaker)
        setMeeting(list, m_profile.targets);
    else
        setMeeting(m_profile.speakers, list);
    return std::nullopt;
}

QCoro::Task<Outcome<>> AppModel::downloadLanguage(QString code)
{
    return requestDownload({code});
}

QCoro::Task<Outcome<>> AppModel::downloadNeeded()
{
    return requestDownload(neededDownloads());
}

QCoro::Task<Outcome<>> AppModel::requestDownload(QStringList codes)
{
    return m_engine->download(codes);
}

// Saves before runSetMeeting, which reads the languages from m_profile and is not waited for. With
// meetingPicked set, runEngineStarted no longer replaces this choice with the engine's meeting.
void AppModel::setMeeting(const QStringList &speakers, const QStringList &targets)
{
    Profile profile = m_profile;
    profile.speakers = speakers;
    profile.targets = targets;
    profile.meetingPicked = true;
    profile.languagesPicked = true;
    saveProfile(profile);
    runSetMeeting();
}

QCoro::Task<> AppModel::runSetMeeting()
{
    const Era::Mark life = m_life.mark();
    // Before setup is done only the packages are asked for; finishSetup writes the meeting to a
    // file instead.
    if (m_profile.setupDone) {
        co_await pushMeeting();
        if (!life.current())
            co_return;
    }
    // Nothing is told of a refused download: the packages show how downloads go.
    (void)co_await m_engine->download(neededDownloads());
}

QCoro::Task<> AppModel::pushMeeting()
{
    // Taken before the wait: once the era has ended, no member is touched after it, the counter
    // included.
    const Era::Mark life = m_life.mark();
    // A count and not a flag, because pushes can overlap: after two quick toggles it stands at 2,
    // and the first answer brings it to 1.
    ++m_meetingPushes;
    const Outcome<> outcome = co_await m_engine->set(EngineRequests::meeting(m_profile.speakers, m_profile.targets));
    if (!life.current())
        co_return;
    --m_meetingPushes;
    // The engine's own text only: a refusal without one is not told.
    if (outcome.problem() && !outcome.problem()->text.isEmpty())
        setMessage(outcome.problem()->text);
}

// When there is no patch nothing is sent, and the engine's answer is dropped.
QCoro::Task<> AppModel::pushChurch()
{
    if (const std::optional<QJsonObject> patch = EngineRequests::church(m_profile.church))
        (void)co_await m_engine->set(*patch);
}

void AppModel::engineStarted()
{
    runEngineStarted();
}

// Sends the church, then the meeting, then asks for the packages and last for English. The mark is
// checked between these waits, since later steps use the profile and the engine.
QCoro::Task<> AppModel::runEngineStarted()
{
    const Era::Mark life = m_life.mark();
    co_await pushChurch();
    if (!life.current())
        co_return;
    if (m_profile.setupDone) {
        // The engine's settings are read before pushMeeting sends the profile's languages, which
        // would otherwise replace the meeting to be adopted.
        if (!m_profile.meetingPicked) {
            co_await m_engine->loadSettings();
            if (!life.current())
                co_return;
            // Adopt the meeting the engine kept, once, when it names both sides.
            Profile profile = m_profile;
            const std::optional<EngineSettings> &settings = m_engine->settings();
            if (settings && settings->settings.meeting && !settings->settings.meeting->speakers.isEmpty()
                && !settings->settings.meeting->targets.isEmpty()) {
                profile.speakers = settings->settings.meeting->speakers;
                profile.targets = settings->settings.meeting->targets;
            }
            // Set even when nothing was adopted, so later starts skip this step and push the
            // profile's own languages.
            profile.meetingPicked = true;
            saveProfile(profile);
        }
        co_await pushMeeting();
        if (!life.current())
            co_return;
    }
    // Nobody has picked languages yet, so those in the profile are not fetched, only English.
    if (!m_profile.setupDone && !m_profile.languagesPicked) {
        co_await downloadEnglishOnce();
        co_return;
    }
    (void)co_await m_engine->download(neededDownloads());
    if (!life.current())
        co_return;
    co_await downloadEnglishOnce();
}

QCoro::Task<> AppModel::downloadEnglishOnce()
{
    if (Preferences::englishDownloadedOnce.value())
        co_return;
    const Era::Mark life = m_life.mark();
    co_await m_engine->refreshPackages();
    // Nothing listed: the engine is not up yet, so the next start tries again.
    if (!life.current() || m_engine->packages().isEmpty())
        co_return;
    // Set before the download is asked for, and also when English is already Ready, so neither a
    // refusal nor a later removal makes this step run again.
    Preferences::englishDownloadedOnce.set(true);
    const std::optional<PackageStatus> listed = package(QStringLiteral("en"));
    if (listed && listed->state == PackageState::Ready)
        co_return;
    const QStringList englishOnly{QStringLiteral("en")};
    (void)co_await m_engine->download(englishOnly);
}

std::optional<QString> AppModel::removalRefusal(const QString &code) const
{
    if (meetingRunning() && (isOn(code, LanguageRole::Speaker) || isOn(code, LanguageRole::Target)))
        return OutputLanguage::name(code) + QStringLiteral(" is in this meeting: switch it off first, or stop the meeting.");
    return std::nullopt;
}

QCoro::Task<Outcome<>> AppModel::removeLanguage(QString code)
{
    // A meeting may have started since the operator was asked.
    if (const std::optional<QString> refusal = removalRefusal(code))
        co_return Outcome<>::refused({*refusal});
    const QStringList only{code};
    // A removal must not empty a side. With speakers en and targets en, es, removing en is refused
    // as the only speaker language; when both sides hold just this code, speaker is named.
    if (m_profile.speakers == only || m_profile.targets == only) {
        const QString side = m_profile.speakers == only ? QStringLiteral("speaker") : QStringLiteral("translation");
        co_return Outcome<>::refused({OutputLanguage::name(code) + QStringLiteral(" is the meeting's only ") + side
                                      + QStringLiteral(" language: choose another one first.")});
    }
    // The profile changes only after the engine has removed the package, so a refusal leaves the
    // meeting's languages as they were.
    const Outcome<> answer = co_await m_engine->remove(code);
    if (!answer.isDone())
        co_return answer;
    // Done: the engine of this launch answered, so the model that owns it is still there.
    if (isOn(code, LanguageRole::Speaker) || isOn(code, LanguageRole::Target))
        setMeeting(without(m_profile.speakers, code), without(m_profile.targets, code));
    co_return Outcome<>::done();
}

// The order matters: writeMeeting reads the saved m_profile, and the file is written before the
// restart is asked for.
void AppModel::finishSetup()
{
    Profile profile = m_profile;
    profile.setupDone = true;
    profile.meetingPicked = true;
    profile.approved = true;
    saveProfile(profile);
    writeMeeting();
    restartEngine();
}

void AppModel::writeMeeting() const
{
    const QString path = AppPaths::support() + QStringLiteral("/data/overrides.darwin.json");
    QJsonObject overrides;
    QFile existing(path);
    // Starts from the present content so that other keys survive; a missing file, or one that is
    // not a JSON object, counts as empty.
    if (existing.open(QIODevice::ReadOnly))
        overrides = QJsonDocument::fromJson(existing.readAll()).object();
    existing.close();

    // Replaces the meeting object whole: keys it held besides these three are gone.
    overrides.insert(QStringLiteral("meeting"),
                     QJsonObject{{QStringLiteral("speakers"), QJsonArray::fromStringList(m_profile.speakers)},
                                 {QStringLiteral("targets"), QJsonArray::fromStringList(m_profile.targets)},
                                 {QStringLiteral("auto_en"), false}});
    overrides.remove(QStringLiteral("languages"));

    WholeFile::write(path, QJsonDocument(overrides).toJson(QJsonDocument::Indented));
}

QCoro::Task<Outcome<>> AppModel::chooseInput(QString name)
{
    const Era::Mark life = m_life.mark();
    const Outcome<> outcome = co_await m_engine->set(EngineRequests::inputDevice(name));
    if (!life.current())
        co_return Outcome<>::stale();
    // Runs after a refusal too, but not once the era has ended.
    startMicPreview();
    co_return outcome;
}

QCoro::Task<Outcome<>> AppModel::startMeeting()
{
    setMessage(std::nullopt);
    // The microphone monitor stops before the engine is asked to start, and a refused start does
    // not resume it here.
    m_mic->stop();
    const Era::Mark life = m_life.mark();
    const Outcome<> answer = co_await m_engine->client().start(m_engine->settings());
    if (!life.current())
        co_return Outcome<>::stale();
    if (answer.isDone())
        setMeetingStarted(Clock::wall());
    else if (answer.problem())
        setMessage(answer.problem()->text);
    co_return answer;
}

QCoro::Task<Outcome<>> AppModel::stopMeeting()
{
    setMessage(std::nullopt);
    const Era::Mark life = m_life.mark();
    const Outcome<> answer = co_await m_engine->client().stop();
    if (!life.current())
        co_return Outcome<>::stale();
    if (answer.isDone()) {
        setMeetingStarted(std::nullopt);
        co_return Outcome<>::done();
    }
    // The meeting may well go on (an engine that does not answer has not stopped it): its clock
    // stays, and the status decides what the window shows.
    if (answer.problem() && !answer.problem()->text.isEmpty())
        setMessage(answer.problem()->text);
    co_return answer;
}
