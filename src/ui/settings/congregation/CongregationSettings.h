#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class AppModel;
class Confirmation;
class HubAccount;
class ListenerLinkSection;
class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QueuedRefresh;
class ViewOperation;

// The settings window's "Congregation" tab: what this computer knows of its congregation, and
// once it is set up, the account at the hub (listener link, e-mail addresses, connected
// computers with pairing codes) with one problem line shared by the account's operations, and
// signing this computer out.
class CongregationSettings final : public QWidget {
    Q_OBJECT
public:
    explicit CongregationSettings(AppModel *model, QWidget *parent = nullptr);

    // Loads the account from the hub; runs each time the pane is shown, unless a load still runs.
    QCoro::Task<> load();
    // Asks whether to sign this computer out of its congregation.
    void confirmSignOut();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void buildConnected();
    // A meeting runs or the listener link is being saved (its answer would be lost): signing out waits.
    bool signOutWaits() const;

    AppModel *m_model;
    HubAccount *m_account;
    QueuedRefresh *m_refresh;
    QFormLayout *m_facts;
    QLabel *m_name;
    QLabel *m_stake;
    QLabel *m_address;
    QLabel *m_server;
    // Holds the parts shown while set-up is done, made afresh each time it becomes done.
    QVBoxLayout *m_connectedPlace;
    QPointer<QWidget> m_connected;
    ListenerLinkSection *m_listenerLink = nullptr;
    ViewOperation *m_loading = nullptr;
    QLabel *m_problem = nullptr;
    QWidget *m_spinner = nullptr;
    QPushButton *m_signOut;
    // The sign-out question while it is open: its button follows the meeting as the pane's does.
    QPointer<Confirmation> m_signOutBox;
};
