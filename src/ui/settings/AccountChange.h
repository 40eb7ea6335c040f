#pragma once

#include "hub/AccountRecords.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class AccountState;
class AppModel;

// One change of the congregation's account at the hub, given this computer's device token;
// yields the account after the change.
using AccountOperation = std::function<QCoro::Task<HubClient::Account>(QString token)>;

// Runs `change` with the device token and keeps its answer in `state` (clearing the problem), or
// its error as the problem. Without a token nothing is sent and the problem says so. A hub that
// no longer knows this computer signs it out, leaving the state as it was. True when the
// change was made and its account kept. A state that is gone, or that forgot the account
// meanwhile, takes nothing.
QCoro::Task<bool> accountChange(QPointer<AppModel> model, QPointer<AccountState> state, AccountOperation change);

// Runs `operation` with the given token and keeps its answer or its error in `state`, as
// accountChange() does once it has the token.
QCoro::Task<bool> runAccountOperation(QPointer<AppModel> model, QPointer<AccountState> state, AccountOperation operation,
    QString token);

// The problem shown when this computer has no device token.
QString notConnectedText();
