#pragma once

#include "XServer.h"

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// A desktop of one screen on which the test program's own windows are framed as on a real one: a
// private X server with the openbox window manager, or a headless weston (Wayland) with its
// panel. Started before the application object, whose platform it sets; it ends with the object.
class DesktopSession {
public:
    enum class Kind { X11, Wayland };

    DesktopSession(Kind kind, QSize screen);
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;
    ~DesktopSession();

    // The desktop named by VORLUNE_TEST_DESKTOP: "x11:1280x800" or "wayland:1024x768".
    static std::unique_ptr<DesktopSession> fromEnvironment(QString *error);

    // Empty when the desktop is ready and DISPLAY or WAYLAND_DISPLAY and QT_QPA_PLATFORM point at
    // it; else why not. Call after TestEnvironment::isolate().
    QString start();

    Kind kind() const { return m_kind; }
    QSize screen() const { return m_screen; }
    // "x11 1280x800", for messages.
    QString name() const;
    // Weston's socket name.
    const QString &waylandDisplay() const { return m_waylandDisplay; }

private:
    QString startX11();
    QString startWayland();

    Kind m_kind;
    QSize m_screen;
    std::unique_ptr<XServer> m_xServer;
    QProcess m_windowManager;
    QString m_waylandDisplay;
};
