/*
 * Announces changes to the held account: a repeated problem is silent, a repeated account is not.
 */
#include "ui/settings/AccountState.h"

void AccountState::setAccount(const HubClient::Account &account)
{
    m_account = account;
    Q_EMIT accountChanged();
}

void AccountState::setProblem(const std::optional<QString> &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

void AccountState::loadStarted()
{
    // Two overlapping loads count 0, 1, 2, 1, 0 and signal only on leaving and reaching 0.
    if (m_loads++ == 0)
        Q_EMIT loadingChanged();
}

void AccountState::loadEnded()
{
    if (m_loads > 0 && --m_loads == 0)
        Q_EMIT loadingChanged();
}

void AccountState::forget()
{
    // Raised first, so slots run below already see the new era.
    ++m_era;
    const bool hadAccount = m_account.has_value();
    m_account.reset();
    if (hadAccount)
        Q_EMIT accountChanged();
    setProblem(std::nullopt);
}
