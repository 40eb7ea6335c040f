#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;

// Where the screen saver and the login session are watched. The defaults are
// the desktop's own services; tests point them at stand-ins.
struct ScreenServices {
    QDBusConnection sessionBus = QDBusConnection::sessionBus();
    QDBusConnection systemBus = QDBusConnection::systemBus();
    QString loginService = QStringLiteral("org.freedesktop.login1");
    QString loginPath = QStringLiteral("/org/freedesktop/login1");
};

// Tells when the screens go to sleep or wake (the screen saver's ActiveChanged,
// freedesktop's or GNOME's) and when this login session stops or starts being
// the active one (logind's session property Active). Reports events only; a
// desktop without these services reports nothing.
class ScreenWatch : public QObject {
    Q_OBJECT

public:
    explicit ScreenWatch(const ScreenServices &services = {}, QObject *parent = nullptr);

Q_SIGNALS:
    void screensSlept();
    void screensWoke();
    void sessionResigned();
    void sessionActivated();

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void followSession(const QString &path);
    void readActive();
    void publishActive(bool active);

    ScreenServices m_services;
    QString m_sessionPath;
    bool m_sessionActive = true;
};
