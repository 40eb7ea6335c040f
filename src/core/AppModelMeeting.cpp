// The meeting's languages, the packages they need, the input, and starting
// and stopping a meeting.
#include "core/AppModel.h"

#include "base/AppPaths.h"
#include "base/Preferences.h"
#include "base/WholeFile.h"
#include "core/OutputLanguage.h"
#include "engine/EngineRequests.h"
#include "system/MicMonitor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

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
        if (package.state == QLatin1String("downloading") || package.state == QLatin1String("failed"))
            shown.append(package);
    }
    return shown;
}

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

std::optional<QString> AppModel::toggle(const QString &code, LanguageRole role)
{
    QStringList list = role == LanguageRole::Speaker ? m_profile.speakers : m_profile.targets;
    if (list.contains(code)) {
        if (list.size() < 2)
            return role == LanguageRole::Target ? QStringLiteral("Keep at least one translation language.")
                                                : QStringLiteral("At least one language must be spoken.");
        list.removeAll(code);
    } else {
        const std::optional<PackageStatus> status = package(code);
        if (meetingRunning() && (!status || status->state != QLatin1String("ready"))) {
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

void AppModel::downloadLanguage(const QString &code)
{
    requestDownload({code});
}

QCoro::Task<> AppModel::requestDownload(QStringList codes)
{
    co_await m_engine->download(codes);
}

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
    const QPointer<AppModel> self(this);
    if (m_profile.setupDone) {
        co_await pushMeeting();
        if (!self)
            co_return;
    }
    co_await m_engine->download(neededDownloads());
}

QCoro::Task<> AppModel::pushMeeting()
{
    const QPointer<AppModel> self(this);
    ++m_meetingPushes;
    const std::optional<QString> refused = co_await m_engine->set(
        EngineRequests::meeting(m_profile.speakers, m_profile.targets));
    if (!self)
        co_return;
    --m_meetingPushes;
    if (refused && !refused->isEmpty())
        setMessage(*refused);
}

QCoro::Task<> AppModel::pushChurch()
{
    if (const std::optional<QJsonObject> patch = EngineRequests::church(m_profile.church))
        co_await m_engine->set(*patch);
}

void AppModel::engineStarted()
{
    runEngineStarted();
}

QCoro::Task<> AppModel::runEngineStarted()
{
    const QPointer<AppModel> self(this);
    co_await pushChurch();
    if (!self)
        co_return;
    if (m_profile.setupDone) {
        if (!m_profile.meetingPicked) {
            co_await m_engine->loadSettings();
            if (!self)
                co_return;
            // Adopt the meeting the engine kept, once, when it names both sides.
            Profile profile = m_profile;
            const std::optional<EngineSettings> &settings = m_engine->settings();
            if (settings && settings->settings.meeting && !settings->settings.meeting->speakers.isEmpty()
                && !settings->settings.meeting->targets.isEmpty()) {
                profile.speakers = settings->settings.meeting->speakers;
                profile.targets = settings->settings.meeting->targets;
            }
            profile.meetingPicked = true;
            saveProfile(profile);
        }
        co_await pushMeeting();
        if (!self)
            co_return;
    }
    if (!m_profile.setupDone && !m_profile.languagesPicked) {
        co_await downloadEnglishOnce();
        co_return;
    }
    co_await m_engine->download(neededDownloads());
    if (!self)
        co_return;
    co_await downloadEnglishOnce();
}

QCoro::Task<> AppModel::downloadEnglishOnce()
{
    if (Preferences::englishDownloadedOnce.value())
        co_return;
    const QPointer<AppModel> self(this);
    co_await m_engine->refreshPackages();
    // Nothing listed: the engine is not up yet, so the next start tries again.
    if (!self || m_engine->packages().isEmpty())
        co_return;
    Preferences::englishDownloadedOnce.set(true);
    const std::optional<PackageStatus> listed = package(QStringLiteral("en"));
    if (listed && listed->state == QLatin1String("ready"))
        co_return;
    const QStringList englishOnly{QStringLiteral("en")};
    co_await m_engine->download(englishOnly);
}

QCoro::Task<std::optional<QString>> AppModel::removeLanguage(QString code)
{
    const QStringList only{code};
    if (m_profile.speakers == only || m_profile.targets == only) {
        const QString side = m_profile.speakers == only ? QStringLiteral("speaker") : QStringLiteral("translation");
        co_return OutputLanguage::name(code) + QStringLiteral(" is the meeting's only ") + side
            + QStringLiteral(" language: choose another one first.");
    }
    const QPointer<AppModel> self(this);
    const Engine::Answer answer = co_await m_engine->send(QStringLiteral("api/packages/remove"), EngineRequests::remove(code));
    if (!self)
        co_return std::nullopt;
    if (!answer.ok) {
        const std::optional<QString> text = Engine::detail(answer.body);
        co_return text && !text->isEmpty() ? *text : QStringLiteral("Could not remove it.");
    }
    if (isOn(code, LanguageRole::Speaker) || isOn(code, LanguageRole::Target))
        setMeeting(without(m_profile.speakers, code), without(m_profile.targets, code));
    co_await m_engine->refreshPackages();
    co_return std::nullopt;
}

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
    if (existing.open(QIODevice::ReadOnly))
        overrides = QJsonDocument::fromJson(existing.readAll()).object();
    existing.close();

    overrides.insert(QStringLiteral("meeting"),
                     QJsonObject{{QStringLiteral("speakers"), QJsonArray::fromStringList(m_profile.speakers)},
                                 {QStringLiteral("targets"), QJsonArray::fromStringList(m_profile.targets)},
                                 {QStringLiteral("auto_en"), false}});
    overrides.remove(QStringLiteral("languages"));

    WholeFile::write(path, QJsonDocument(overrides).toJson(QJsonDocument::Indented));
}

QCoro::Task<> AppModel::chooseInput(QString name)
{
    const QPointer<AppModel> self(this);
    co_await m_engine->set(EngineRequests::inputDevice(name));
    if (self)
        startMicPreview();
}

QCoro::Task<> AppModel::startMeeting()
{
    setMessage(std::nullopt);
    m_mic->stop();
    const QPointer<AppModel> self(this);
    const Engine::Answer answer = co_await m_engine->send(QStringLiteral("api/start"),
                                                          EngineRequests::start(m_engine->settings()));
    if (!self)
        co_return;
    if (answer.ok) {
        setMeetingStarted(QDateTime::currentDateTimeUtc());
        co_return;
    }
    const std::optional<QString> text = Engine::detail(answer.body);
    setMessage(text && !text->isEmpty() ? *text : QStringLiteral("Could not start."));
}

QCoro::Task<> AppModel::stopMeeting()
{
    setMessage(std::nullopt);
    const QPointer<AppModel> self(this);
    const Engine::Answer answer = co_await m_engine->send(QStringLiteral("api/stop"), QJsonObject());
    if (!self)
        co_return;
    if (answer.ok) {
        setMeetingStarted(std::nullopt);
        co_return;
    }
    // The meeting may well go on (an engine that does not answer has not stopped it): its clock
    // stays, and the status decides what the window shows.
    const std::optional<QString> text = Engine::detail(answer.body);
    if (text && !text->isEmpty())
        setMessage(*text);
}
