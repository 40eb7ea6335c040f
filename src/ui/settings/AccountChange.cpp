/*
 * Carries one account request from the device token to the shared state. accountChange() finds the
 * token and hands over to runAccountOperation(), which waits for the hub and stores the outcome.
 * The guarded pointers are taken by value, so they live in the coroutine's frame and can be tested
 * after the wait.
 */
#include "ui/settings/AccountChange.h"

#include "core/AppModel.h"
#include "core/DeviceToken.h"
#include "hub/HubErrors.h"
#include "ui/settings/AccountState.h"

QString notConnectedText()
{
    return QStringLiteral("This Mac isn't connected to a congregation.");
}

QCoro::Task<bool> accountChange(QPointer<AppModel> model, QPointer<AccountState> state, AccountOperation change)
{
    if (!state)
        co_return false;
    std::optional<QString> token = deviceToken();
    if (!token) {
        state->setProblem(notConnectedText());
        co_return false;
    }
    co_return co_await runAccountOperation(std::move(model), std::move(state), std::move(change), std::move(*token));
}

QCoro::Task<bool> runAccountOperation(QPointer<AppModel> model, QPointer<AccountState> state, AccountOperation operation,
    QString token)
{
    if (!state)
        co_return false;
    // Taken before the wait: if forget() moves the era from 0 to 1 meanwhile, the late answer is
    // dropped.
    const int era = state->era();
    try {
        const HubClient::Account account = co_await operation(token);
        if (!state || state->era() != era)
            co_return false;
        state->setAccount(account);
        state->setProblem(std::nullopt);
        co_return true;
    } catch (const HubClient::SignedOut &) {
        if (model)
            model->signOut();
    } catch (const HubClient::Error &error) {
        if (state && state->era() == era)
            state->setProblem(error.text());
    }
    co_return false;
}
