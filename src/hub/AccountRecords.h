#pragma once

#include "base/Clock.h"
#include "hub/BillingMode.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The hub's records of the congregation's account, as the console keeps them.
namespace Hub {

// One e-mail address of the congregation's account; identified by `email`.
struct Email {
    QString email;
    bool main = false;
    bool operator==(const Email &) const = default;
};

// One computer connected to the congregation; identified by `id`.
struct Device {
    qint64 id = 0;
    QString name;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastSeen;
    QString appVersion;
    // It is the computer that asked.
    bool thisDevice = false;
    bool operator==(const Device &) const = default;
};

// The congregation's account: its addresses and connected computers, in the hub's order.
struct Account {
    QString mainEmail;
    QList<Email> emails;
    QList<Device> devices;

    static Account read(const QJsonObject &object);
    bool operator==(const Account &) const = default;
};

// The outcome of joining this computer to a congregation.
struct Joined {
    QString token;
    QString slug;
    QString name;
    QString church;
    BillingMode billing = BillingMode::credits;
    QString unitType;
    QString stake;
    QString address;
};

// A code that connects another computer, and when it stops working, on the monotonic clock: the
// hub gives its lifetime, counted from its answer's arrival.
struct PairingCode {
    QString code;
    Clock::Steady::time_point expires;
};

}
