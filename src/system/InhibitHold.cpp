/*
 * Obtains one inhibition over D-Bus without blocking and gives it back in the way its source
 * demands. The constructor sends the portal request; portalAnswered either keeps the returned
 * request path or moves on to askFallback, whose answer lands in fallbackAnswered. m_held records
 * which kind of token is live and m_released whether the owner has let go, so the answer handlers
 * use both to choose between keeping, giving back and deleting. The object ends through
 * deleteLater, after giveBack or once nothing was obtained.
 */
#include "system/InhibitHold.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

namespace {
const QString reason = QStringLiteral("Vorlune is translating a meeting");
const QString applicationName = QStringLiteral("Vorlune");
// When this runs out QtDBus delivers an error message as the reply, so a silent service takes the
// same path as one that refuses.
constexpr int answerTimeoutMs = 10000;
// Flags of org.freedesktop.portal.Inhibit.
constexpr uint portalSuspend = 4;
constexpr uint portalIdle = 8;
}

InhibitHold::InhibitHold(const InhibitServices &services, Kind kind)
    : m_services(services)
    , m_kind(kind)
{
    askPortal();
}

void InhibitHold::release()
{
    if (m_released)
        return;
    m_released = true;
    // Without anything held an answer is still on its way: it is given back on arrival.
    if (m_held != Held::Nothing)
        giveBack();
}

void InhibitHold::await(const QDBusConnection &bus, const QDBusMessage &call,
                        void (InhibitHold::*answered)(const QDBusMessage &))
{
    // The watcher is a child of the hold, so it dies with the hold and its handler cannot run on a
    // deleted object.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answered](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        (this->*answered)(finished->reply());
    });
}

void InhibitHold::askPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_services.portalService, m_services.portalPath,
                                                       QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                       QStringLiteral("Inhibit"));
    // QtDBus derives the D-Bus signature from the C++ types, so the flag has to be a uint and the
    // options a QVariantMap; an int flag would go out under a different signature.
    call << QString() << (m_kind == Kind::Sleep ? portalSuspend : portalIdle)
         << QVariantMap{{QStringLiteral("reason"), reason}};
    await(m_services.sessionBus, call, &InhibitHold::portalAnswered);
}

void InhibitHold::portalAnswered(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("o")) {
        m_portalRequest = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        m_held = Held::PortalRequest;
        if (m_released)
            giveBack();
        return;
    }
    // The owner let go before the portal refused: nothing is held, and asking the fallback would
    // only gain something to give back.
    if (m_released) {
        deleteLater();
        return;
    }
    askFallback();
}

void InhibitHold::askFallback()
{
    if (m_kind == Kind::Sleep) {
        QDBusMessage call = QDBusMessage::createMethodCall(m_services.loginService, m_services.loginPath,
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("Inhibit"));
        call << QStringLiteral("idle") << applicationName << reason << QStringLiteral("block");
        await(m_services.systemBus, call, &InhibitHold::fallbackAnswered);
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(m_services.screenSaverService, m_services.screenSaverPath,
                                                           QStringLiteral("org.freedesktop.ScreenSaver"),
                                                           QStringLiteral("Inhibit"));
        call << applicationName << reason;
        await(m_services.sessionBus, call, &InhibitHold::fallbackAnswered);
    }
}

void InhibitHold::fallbackAnswered(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (m_kind == Kind::Sleep && reply.signature() == QLatin1String("h")) {
            // logind keeps the inhibition while this descriptor stays open.
            m_loginInhibitor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
            // An invalid descriptor leaves m_held at Nothing, which ends below as a refusal.
            if (m_loginInhibitor.isValid())
                m_held = Held::LoginInhibitor;
        } else if (m_kind == Kind::Display && reply.signature() == QLatin1String("u")) {
            m_screenSaverCookie = reply.arguments().constFirst().toUInt();
            // m_held, not the cookie's value, says that something is held, so a cookie of 0 is
            // given back too.
            m_held = Held::ScreenSaverCookie;
        }
    }
    if (m_held == Held::Nothing) {
        if (!m_released)
            Q_EMIT refused();
        deleteLater();
    } else if (m_released) {
        giveBack();
    }
}

void InhibitHold::giveBack()
{
    switch (m_held) {
    case Held::PortalRequest:
        m_services.sessionBus.send(QDBusMessage::createMethodCall(m_services.portalService, m_portalRequest,
                                                                  QStringLiteral("org.freedesktop.portal.Request"),
                                                                  QStringLiteral("Close")));
        break;
    case Held::LoginInhibitor:
        // Overwriting drops this copy of the descriptor; it closes with its last copy, and that
        // ends the logind inhibition.
        m_loginInhibitor = QDBusUnixFileDescriptor();
        break;
    case Held::ScreenSaverCookie: {
        QDBusMessage call = QDBusMessage::createMethodCall(m_services.screenSaverService, m_services.screenSaverPath,
                                                           QStringLiteral("org.freedesktop.ScreenSaver"),
                                                           QStringLiteral("UnInhibit"));
        call << m_screenSaverCookie;
        m_services.sessionBus.send(call);
        break;
    }
    case Held::Nothing:
        break;
    }
    m_held = Held::Nothing;
    // Deferred because this can run inside a handler of the watcher, a child of this object;
    // deleting at once would destroy the sender during its own signal.
    deleteLater();
}
