/*
 * Turns the hub's JSON account object into Hub::Account, giving defaults to fields that are absent
 * or of the wrong type. The main address is settled last, because its fallback searches the
 * addresses already read.
 */
#include "hub/AccountRecords.h"

#include "hub/HubJson.h"

using namespace HubJson;

namespace {
// The id is the one required field, as it identifies the device. An entry without it is dropped
// alone and the other devices are kept.
std::optional<Hub::Device> readDevice(const QJsonObject &item)
{
    const std::optional<qint64> id = integer(item, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    Hub::Device device;
    device.id = *id;
    device.name = text(item, QStringLiteral("name")).value_or(QStringLiteral("Mac"));
    device.createdAt = date(item, QStringLiteral("created_at"));
    device.lastSeen = date(item, QStringLiteral("last_seen"));
    device.appVersion = text(item, QStringLiteral("app_version")).value_or(QString());
    device.thisDevice = boolean(item, QStringLiteral("this")).value_or(false);
    return device;
}
}

Hub::Account Hub::Account::read(const QJsonObject &object)
{
    Account account;
    for (const QJsonObject &item : objects(object, QStringLiteral("emails"))) {
        if (const std::optional<QString> email = text(item, QStringLiteral("email")))
            account.emails.append({*email, boolean(item, QStringLiteral("main")).value_or(false)});
    }
    for (const QJsonObject &item : objects(object, QStringLiteral("devices"))) {
        if (const std::optional<Device> device = readDevice(item))
            account.devices.append(*device);
    }
    if (const std::optional<QString> main = text(object, QStringLiteral("main_email"))) {
        account.mainEmail = *main;
    } else {
        // Without a "main_email" text the first address flagged as main is used; if none is
        // flagged, mainEmail stays empty.
        for (const Email &email : std::as_const(account.emails)) {
            if (email.main) {
                account.mainEmail = email.email;
                break;
            }
        }
    }
    return account;
}
