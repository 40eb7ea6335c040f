#pragma once

// The application model wired to the real engine host (running the stand-in
// engine) and the real hub client, with the desktop's services replaced by
// fakes on the test's private session bus: a scripted sound input, an
// inhibition portal, a notification server, no power service and a screen
// watch the test drives by hand.

#include "core/AppModel.h"
#include "system/AudioInput.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class ScreenWatch;

// A sound input that records what the preview asks of it.
class FakeAudioInput : public AudioInput {
    Q_OBJECT

public:
    QStringList deviceNames() const override;
    Opening open(int device) override;
    void close() override;

    bool capturing() const { return m_capturing; }
    // Indexes into deviceNames() of every open, -1 for the default input.
    QList<int> opened;

private:
    bool m_capturing = false;
};

// org.freedesktop.portal.Request of one granted inhibition.
class FakeInhibitRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    using QObject::QObject;

Q_SIGNALS:
    void closed();

public Q_SLOTS:
    void Close() { Q_EMIT closed(); }
};

// org.freedesktop.portal.Inhibit: every inhibition it grants until it is closed.
class FakeInhibitPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    explicit FakeInhibitPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }
    // Inhibitions granted and not yet closed.
    int held() const { return m_granted - m_closed; }
    int granted() const { return m_granted; }

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options);

private:
    QDBusConnection m_bus;
    int m_granted = 0;
    int m_closed = 0;
};

// org.freedesktop.Notifications: records what is shown.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString title;
        QString body;
    };
    QList<Shown> shown;

public Q_SLOTS:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    uint Notify(const QString &application, uint replaces, const QString &icon, const QString &title, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout);
};

// org.freedesktop.UPower with its OnBattery property.
class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)

public:
    bool onBattery() const { return m_onBattery; }
    bool m_onBattery = false;
};

class ModelRig {
public:
    // When the rig hands its model over: once the model has read its Keychain items, as every
    // test but those of a locked keyring wants, or at once.
    enum class Start { afterKeychainReads, atOnce };

    explicit ModelRig(Start start = Start::afterKeychainReads);
    ~ModelRig();
    ModelRig(const ModelRig &) = delete;
    ModelRig &operator=(const ModelRig &) = delete;

    // False (with a warning) when the session bus is missing.
    static bool busAvailable();

    AppModel &model() { return *m_model; }
    Engine &engine() { return *m_model->engine(); }
    FakeAudioInput &input() { return *m_input; }
    FakeInhibitPortal &portal() { return *m_portal; }
    FakeNotifications &notifications() { return *m_notifications; }
    ScreenWatch &screens() { return *m_screens; }
    // Changes the power source and announces it as UPower does.
    void setOnBattery(bool onBattery);

private:
    QString m_prefix;
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<FakeInhibitPortal> m_portal;
    std::unique_ptr<FakeNotifications> m_notifications;
    std::unique_ptr<FakeUPower> m_power;
    FakeAudioInput *m_input = nullptr;
    ScreenWatch *m_screens = nullptr;
    std::unique_ptr<AppModel> m_model;
};

namespace ModelTesting {
// Forgets the stand-in engine's records and state, the Keychain items,
// preferences and files of an earlier test.
void resetWorld();
// A profile of a congregation whose set-up is done, saved to its file.
Profile setUpProfile();
// Joins the model's computer as the stand-in hub's seeded one (congregation "Riverside") and
// finishes its set-up; false when the Keychain refused the token.
bool joinAsSeeded(AppModel &model);
// The stand-in's requests after the first `skip`, as "METHOD path body" (status polls left out).
QStringList engineRequests(qsizetype skip = 0);
}
