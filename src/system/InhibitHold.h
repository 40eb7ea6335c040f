#pragma once

#include "system/InhibitServices.h"

#include <QDBusUnixFileDescriptor>
#include <QObject>

class QDBusPendingCallWatcher;

// One inhibition kept by KeepAwake: asks the desktop portal first and, when it
// refuses or is absent, the fallback service for its kind. Once released it
// lives on only until it has given back what it got, then deletes itself, so
// an answer that arrives after the release is given back at once.
class InhibitHold : public QObject {
    Q_OBJECT

public:
    enum class Kind {
        Sleep, // the system's idle sleep: portal "suspend", else logind "idle"
        Display, // the session's idle (screen off): portal "idle", else ScreenSaver
    };

    // Starts asking at once.
    InhibitHold(const InhibitServices &services, Kind kind);

    // Gives the inhibition back and deletes the hold (at once, or when the
    // pending answer has arrived).
    void release();

Q_SIGNALS:
    // No service granted the inhibition; the hold deletes itself.
    void refused();

private:
    enum class Held { Nothing, PortalRequest, LoginInhibitor, ScreenSaverCookie };

    void askPortal();
    void askFallback();
    void await(const QDBusConnection &bus, const QDBusMessage &call, void (InhibitHold::*answered)(const QDBusMessage &));
    void portalAnswered(const QDBusMessage &reply);
    void fallbackAnswered(const QDBusMessage &reply);
    void giveBack();

    InhibitServices m_services;
    Kind m_kind;
    Held m_held = Held::Nothing;
    bool m_released = false;
    QString m_portalRequest;
    QDBusUnixFileDescriptor m_loginInhibitor;
    uint m_screenSaverCookie = 0;
};
