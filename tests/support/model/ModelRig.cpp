#include "ModelRig.h"

#include "KeychainTesting.h"
#include "RunTask.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/AppPaths.h"
#include "system/KeepAwake.h"
#include "system/MicMonitor.h"
#include "system/NetworkWatch.h"
#include "system/Notifier.h"
#include "system/Power.h"
#include "system/ScreenWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QtTest>

QStringList FakeAudioInput::deviceNames() const
{
    return {QStringLiteral("Built-in Microphone"), QStringLiteral("USB Audio CODEC")};
}

AudioInput::Opening FakeAudioInput::open(int device)
{
    // Opening always succeeds here, so a test sees which device was asked for but cannot play out
    // a refused microphone.
    opened.append(device);
    m_capturing = true;
    return Opening::Started;
}

void FakeAudioInput::close()
{
    m_capturing = false;
}

QDBusObjectPath FakeInhibitPortal::Inhibit(const QString &, uint, const QVariantMap &)
{
    // The count before this grant numbers the path, so the first request ends in t0 and the second
    // in t1, and no two grants of one portal share a path.
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/model/t%1").arg(m_granted);
    // As a child of the portal the request stays alive after this call, ready for a later Close.
    auto *request = new FakeInhibitRequest(this);
    // Close only emits a signal; counting it here is what lowers held(). After two grants and one
    // Close, held() is 2 - 1 = 1.
    connect(request, &FakeInhibitRequest::closed, this, [this] { ++m_closed; });
    // Registered before the path is returned, so the caller can call Close on it as soon as the
    // reply arrives.
    m_bus.registerObject(path, request, QDBusConnection::ExportAllSlots);
    ++m_granted;
    return QDBusObjectPath(path);
}

uint FakeNotifications::Notify(const QString &, uint, const QString &, const QString &title, const QString &body,
                               const QStringList &, const QVariantMap &, int)
{
    shown.append({title, body});
    // The size after appending serves as the id, so ids run 1, 2, 3 and are never 0. The id to
    // replace is ignored: an update is recorded as one more entry.
    return uint(shown.size());
}

bool ModelRig::busAvailable()
{
    return QDBusConnection::sessionBus().isConnected();
}

ModelRig::ModelRig(Start start)
{
    // Counts the rigs of this process. The second rig of process 4711 gets the prefix
    // "org.vorlune.p4711.model2.", so its service names and its connection name differ from the
    // first one's.
    static int round = 0;
    ++round;
    // Names of this process's own: test programs may share the bus.
    m_prefix = QStringLiteral("org.vorlune.p%1.model%2.").arg(QCoreApplication::applicationPid()).arg(round);
    // A connection apart from sessionBus(), which the model's side uses. Qt hands back an existing
    // connection when the name is already taken, so the name carries the prefix too.
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_prefix + QStringLiteral("fakes")));

    m_portal = std::make_unique<FakeInhibitPortal>(*m_bus);
    // Each fake object is registered before its service name is claimed, so whoever sees the name
    // finds the object behind it.
    m_bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(), QDBusConnection::ExportAllSlots);
    m_bus->registerService(m_prefix + QStringLiteral("portal"));
    m_notifications = std::make_unique<FakeNotifications>();
    m_bus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_notifications.get(),
                          QDBusConnection::ExportAllSlots);
    m_bus->registerService(m_prefix + QStringLiteral("notifications"));
    m_power = std::make_unique<FakeUPower>();
    // Only properties are exported, as this fake has no slots: OnBattery is read through the
    // standard Properties interface.
    m_bus->registerObject(QStringLiteral("/org/freedesktop/UPower"), m_power.get(), QDBusConnection::ExportAllProperties);
    m_bus->registerService(m_prefix + QStringLiteral("UPower"));

    const QDBusConnection session = QDBusConnection::sessionBus();
    InhibitServices inhibit;
    inhibit.sessionBus = session;
    // The session bus stands in for the system bus as well, so these services are looked up where
    // the fakes live and not on the machine's real system bus.
    inhibit.systemBus = session;
    inhibit.portalService = m_prefix + QStringLiteral("portal");
    // The rig claims neither this login name nor the screen saver name below, so calls to them
    // find no owner; of the inhibition services only the portal answers.
    inhibit.loginService = m_prefix + QStringLiteral("login1");
    inhibit.screenSaverService = m_prefix + QStringLiteral("ScreenSaver");
    NotificationServer notifications;
    notifications.bus = session;
    notifications.service = m_prefix + QStringLiteral("notifications");
    ScreenServices screens;
    screens.sessionBus = session;
    screens.systemBus = session;
    screens.loginService = m_prefix + QStringLiteral("login1");

    auto input = std::make_unique<FakeAudioInput>();
    // Kept before the pointer is moved into the microphone monitor, which owns the input from then
    // on; input() is good only while that owner keeps it.
    m_input = input.get();
    m_screens = new ScreenWatch(screens);

    AppModel::Parts parts;
    m_engine = new Engine(TestEnvironment::resources());
    parts.engine = m_engine;
    parts.mic = new MicMonitor(std::move(input));
    parts.network = new NetworkWatch(QStringLiteral("no such backend"));
    parts.keepAwake = new KeepAwake(inhibit);
    parts.power = new Power(session, m_prefix + QStringLiteral("UPower"), QStringLiteral("/org/freedesktop/UPower"));
    parts.notifier = new Notifier(notifications);
    parts.screens = m_screens;
    m_model = std::make_unique<AppModel>(parts);
    // Waiting runs the event loop, so the reads can finish meanwhile. Running out of time only
    // warns, and the test goes on with the model as it is.
    if (start == Start::afterKeychainReads && !QTest::qWaitFor([this] { return m_model->secretsRead(); }, conditionDeadline))
        qWarning("the model's Keychain reads did not end");
}

ModelRig::~ModelRig()
{
    // Reset by hand, not left to member destruction, so that the wait below runs with the model
    // gone and the fakes still answering.
    m_model.reset();
    // Give back-channel answers (closed inhibitions) a moment to arrive before the fakes go.
    QTest::qWait(50);
    m_bus->unregisterService(m_prefix + QStringLiteral("portal"));
    m_bus->unregisterService(m_prefix + QStringLiteral("notifications"));
    m_bus->unregisterService(m_prefix + QStringLiteral("UPower"));
    m_bus->unregisterObject(QStringLiteral("/org/freedesktop/UPower"));
    // The whole tree goes, because every granted request was registered on a path below the
    // portal's own.
    m_bus->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"), QDBusConnection::UnregisterTree);
    m_bus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"), QDBusConnection::UnregisterTree);
}

void ModelRig::setOnBattery(bool onBattery)
{
    // The property changes before the signal goes out, so a listener that reads it back on the
    // signal gets the new value.
    m_power->m_onBattery = onBattery;
    // Built by hand because QtDBus does not send PropertiesChanged for exported properties by
    // itself.
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/UPower"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    // The signal's three arguments in order: the interface, the changed properties with their
    // values, and the names of properties invalidated without a value, here none.
    changed << QStringLiteral("org.freedesktop.UPower") << QVariantMap{{QStringLiteral("OnBattery"), onBattery}}
            << QStringList();
    // Sent from the connection that owns the fake UPower name, so listeners that match on the
    // sender accept it.
    m_bus->send(changed);
}

void ModelTesting::resetWorld()
{
    QDir(AppPaths::support()).removeRecursively();
    // This also drops "EnglishDownloadedOnce", which WAIT_ENGINE_READY waits for; left over from
    // an earlier test, it would end that wait too early.
    QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).clear();
    for (Keychain::Item item :
         {Keychain::Item::apiKey, Keychain::Item::deviceToken, Keychain::Item::connectCode, Keychain::Item::ownKeyCode})
        KeychainTesting::remove(item);
}

bool ModelTesting::joinAsSeeded(AppModel &model)
{
    // The join result is filled in by hand with the hub's seeded token, so no connect code has to
    // be redeemed first.
    Hub::Joined joined;
    joined.token = StandinHub::seededToken();
    joined.slug = QStringLiteral("riverside");
    joined.name = QStringLiteral("Riverside");
    const std::optional<Outcome<>> outcome = runTask(model.join(joined)).value;
    // A task that yielded no value and one that ended in anything but done both count as failure,
    // and set-up is then left unfinished.
    if (!outcome || !outcome->isDone())
        return false;
    model.finishSetup();
    return true;
}

Profile ModelTesting::setUpProfile()
{
    Profile profile;
    profile.church = QStringLiteral("Riverside Ward");
    profile.speakers = {QStringLiteral("en")};
    profile.targets = {QStringLiteral("fr")};
    profile.setupDone = true;
    profile.meetingPicked = true;
    profile.languagesPicked = true;
    profile.approved = true;
    // The same slug that joinAsSeeded() joins with, so profile and join speak of one congregation.
    profile.slug = QStringLiteral("riverside");
    profile.save();
    return profile;
}

QStringList ModelTesting::engineRequests(qsizetype skip)
{
    QStringList lines;
    const QList<QJsonObject> requests = StandinEngine::requests();
    // The skip counts raw records, including the status polls dropped below. With five records of
    // which three are polls, the list has two lines, yet the mark for later requests is 5, as
    // requestMark() gives it.
    for (qsizetype i = skip; i < requests.size(); ++i) {
        const QJsonObject &request = requests.at(i);
        const QString path = request.value(QStringLiteral("path")).toString();
        const QString method = request.value(QStringLiteral("method")).toString();
        if (method == QLatin1String("GET") && path == QLatin1String("api/status"))
            continue;
        QString line = method + u' ' + path;
        const QString query = request.value(QStringLiteral("query")).toString();
        if (!query.isEmpty())
            line += u'?' + query;
        const QByteArray body = request.value(QStringLiteral("body")).toString().toUtf8();
        if (!body.isEmpty()) {
            // JSON bodies are printed anew in compact form, where Qt sorts the keys, so { "b": 1,
            // "a": 2 } becomes {"a":2,"b":1} and a comparison does not hang on spacing or key
            // order. Other bodies stay as they came.
            const QJsonDocument parsed = QJsonDocument::fromJson(body);
            line += u' ' + QString::fromUtf8(parsed.isNull() ? body : parsed.toJson(QJsonDocument::Compact));
        }
        lines.append(line);
    }
    return lines;
}
