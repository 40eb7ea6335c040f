#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include "hub/AccountRecords.h"
#include "hub/BillingRecords.h"
#include "hub/SignInCode.h"
#include "hub/client/HubErrors.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

// The client of the service's hub and of the AI vendor's key check. Every
// operation is one request with no state of its own; failures are thrown as
// the errors of HubErrors.h unless an operation says otherwise. `token` is this
// computer's device token, which the caller holds.
namespace HubClient {

// The hub's health answers 200 (no token, 8 s). Never throws.
QCoro::Task<bool> reachable();

// Tests the congregation's own AI key: nothing on success, else the failure to show. Never throws.
QCoro::Task<std::optional<Failure>> checkAPIKey(QString key);

// Account, e-mail addresses and connected computers.
QCoro::Task<Hub::Account> account(QString token);
QCoro::Task<Hub::Account> addEmail(QString email, bool main, QString token);
QCoro::Task<Hub::Account> setMainEmail(QString email, QString token);
QCoro::Task<Hub::Account> removeEmail(QString email, QString token);
QCoro::Task<Hub::Account> revokeDevice(qint64 id, QString token);

// Joining a computer to the congregation.
QCoro::Task<Hub::PairingCode> pairingCode(QString token);
QCoro::Task<Hub::Joined> pair(QString code, QString deviceName);
// Asks the hub to e-mail a sign-in code; returns the confirmation to show.
QCoro::Task<QString> emailCode(QString email);

// Changes the listener page address; returns the slug the hub kept.
QCoro::Task<QString> changeSlug(QString slug, QString token);
// What one upload carries at most besides its facts line: the newest log lines whose compact JSON,
// a line break after each, fits in logUploadBytes, and no more than logUploadLines of them.
inline constexpr qsizetype logUploadBytes = 900000;
inline constexpr qsizetype logUploadLines = 3999;
// Uploads log lines (oldest first) with a facts line and the operator's note;
// returns the support reference.
QCoro::Task<qint64> sendLogs(QList<QJsonObject> lines, QString facts, QString note, QString token);

// Billing, usage and payments.
QCoro::Task<Hub::Billing> billing(QString token);
QCoro::Task<Hub::Usage> usage(QString token);
// The payment page to open in the browser.
QCoro::Task<QUrl> checkout(int usd, bool saveCard, QString token);
// The card page to open in the browser.
QCoro::Task<QUrl> cardSetup(QString token);
QCoro::Task<> removeCard(QString token);
// Charges the saved card, unless the payment page is needed instead.
QCoro::Task<Hub::TopUpResult> topUp(int usd, QString requestID, QString token);
QCoro::Task<> setAutoTopUp(bool enabled, int usd, QString token);
// The account page to open in the browser; the hub's plain account page when
// the hub gives no usable link. Never throws.
QCoro::Task<QUrl> accountLink(QString token);

}
