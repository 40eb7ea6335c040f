#pragma once

#include <QDBusConnection>
#include <QString>

// Where the keep-awake inhibitions are asked for. The defaults are the
// desktop's own services; tests point them at stand-ins.
struct InhibitServices {
    QDBusConnection sessionBus = QDBusConnection::sessionBus();
    QDBusConnection systemBus = QDBusConnection::systemBus();
    QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    QString loginService = QStringLiteral("org.freedesktop.login1");
    QString loginPath = QStringLiteral("/org/freedesktop/login1");
    QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
    QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
};
