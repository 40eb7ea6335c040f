#pragma once

#include "base/Outcome.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/KeyedRows.h"

#include <QCoro/QCoroTask>

#include <QIcon>

#include <functional>
#include <utility>

class AppModel;
class HubAccount;
class QLabel;
class QLineEdit;
class QPushButton;
class QueuedRefresh;
class EmailRow;
class ViewOperation;

// "E-mails": the congregation's addresses with their main one, and a field to add one more (up to
// ten). Each change goes to the hub; its answer becomes the pane's account, and the profile's main
// address follows the hub's.
class EmailsSection final : public FormSection {
    Q_OBJECT
public:
    // One change of the account's addresses at the hub.
    using Change = std::function<QCoro::Task<Outcome<>>(HubAccount *account)>;

    EmailsSection(AppModel *model, QWidget *parent = nullptr);

    // Adds the address typed in the field, unless it is no plausible address or a change is still
    // waiting for the hub (Return can be pressed again meanwhile).
    void add();
    // Starts `change` unless one runs; after a success performs `then` (the account keeps the
    // profile's main address). How it ended shows on the problem line.
    void run(Change change, std::function<void()> then = {});
    // The pane's problem line.
    void setProblemLabel(QLabel *label);

    bool busy() const;

private:
    void refresh();
    // The rows of the account's entries (made a batch a turn), then the add row when there is room.
    void showRows();
    EmailRow *makeRow(const QString &address);

    HubAccount *m_account;
    QueuedRefresh *m_refresh;
    QLabel *m_loading;
    QWidget *m_addRow;
    QLineEdit *m_newEmail;
    QPushButton *m_add;
    QIcon m_removeIcon;
    // An entry's row is keyed by its address and how many entries before it have the same one.
    KeyedRows<std::pair<QString, int>, EmailRow> m_rows;
    ViewOperation *m_changing;
};
