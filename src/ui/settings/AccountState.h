#pragma once

#include "hub/AccountRecords.h"

#include <QObject>
#include <QString>

#include <optional>

// What the congregation pane holds of the hub's account, shared by its e-mail and computer
// lists: the account as last loaded or changed, the one problem line, and whether the account
// is being loaded. Nothing of it is stored.
class AccountState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<HubClient::Account> &account() const { return m_account; }
    void setAccount(const HubClient::Account &account);
    const std::optional<QString> &problem() const { return m_problem; }
    void setProblem(const std::optional<QString> &problem);

    // Loads may overlap (the pane shown again while one waits): loading lasts until the last ends.
    bool loading() const { return m_loads > 0; }
    void loadStarted();
    void loadEnded();

    // Drops the account and the problem when this computer leaves its congregation. Answers to
    // requests made before then are no longer taken (see era()).
    void forget();
    // Changes with every forget(): a request compares the era it began in with the present one.
    int era() const { return m_era; }

Q_SIGNALS:
    void accountChanged();
    void problemChanged();
    void loadingChanged();

private:
    std::optional<HubClient::Account> m_account;
    std::optional<QString> m_problem;
    int m_loads = 0;
    int m_era = 0;
};
