/*
 * Shows the account's addresses and sends changes to them one at a time. Adding, removing and
 * choosing the main address all go through run() to m_changing, and none of them edits the rows:
 * those are drawn from m_account, again after accountChanged. A change starting or ending redraws
 * the section directly, while typing and account changes schedule the redraw on m_refresh.
 */
#include "ui/settings/congregation/EmailsSection.h"

#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "core/OnboardingFlow.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/ViewOperation.h"
#include "ui/settings/congregation/EmailRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Rows hold the hub's entries; more than this many addresses cannot be added.
constexpr qsizetype maximumAddresses = 10;
}

EmailsSection::EmailsSection(AppModel *model, QWidget *parent)
    : FormSection(
        QStringLiteral("E-mails"),
        QStringLiteral(
            "The main e-mail gets the receipts for credit. Any of these addresses can get a code to connect another Mac."),
        parent)
    , m_account(model->hubAccount())
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_loading(new QLabel(QStringLiteral("Loading…"), this))
    , m_addRow(new QWidget(this))
    , m_newEmail(new QLineEdit(m_addRow))
    , m_add(new QPushButton(QStringLiteral("Add"), m_addRow))
    , m_removeIcon(Symbol::icon(QStringLiteral("minus.circle"), ColorRole::Red, 16))
    , m_rows([this](const std::pair<QString, int> &key) { return makeRow(key.first); })
    , m_changing(new ViewOperation(this))
{
    setObjectName(QStringLiteral("emailsSection"));
    m_loading->setObjectName(QStringLiteral("emailsLoading"));
    m_loading->setTextFormat(Qt::PlainText);
    ColorRoles::apply(m_loading, ColorRole::Secondary);
    m_newEmail->setObjectName(QStringLiteral("newEmail"));
    m_newEmail->setPlaceholderText(QStringLiteral("Add an e-mail"));
    m_newEmail->setAccessibleName(QStringLiteral("New e-mail address"));
    m_add->setObjectName(QStringLiteral("addEmail"));
    auto *addLine = new QHBoxLayout(m_addRow);
    addLine->setContentsMargins(0, 0, 0, 0);
    addLine->addWidget(m_newEmail, 1);
    addLine->addWidget(m_add);
    addRow(m_loading);
    addRow(m_addRow);
    // Return reaches add() even while the Add button is disabled, so add() checks the address
    // itself.
    connect(m_newEmail, &QLineEdit::returnPressed, this, &EmailsSection::add);
    connect(m_add, &QPushButton::clicked, this, &EmailsSection::add);
    connect(m_changing, &ViewOperation::busyChanged, this, &EmailsSection::refresh);
    // Whether Add is enabled depends on the text, so each edit asks for a refresh.
    connect(m_newEmail, &QLineEdit::textChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_account, &HubAccount::accountChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void EmailsSection::add()
{
    const QString address = OnboardingFlow::trimmedAddress(m_newEmail->text());
    if (!OnboardingFlow::isEmail(address))
        return;
    // The field is cleared only after a success; a refused address stays there to be corrected.
    run([address](HubAccount *account) { return account->addEmail(address); }, [this] { m_newEmail->clear(); });
}

void EmailsSection::run(Change change, std::function<void()> then)
{
    m_changing->start([account = m_account, change = std::move(change)] { return change(account); },
                      [then = std::move(then)] {
                          // `then` is empty by default, and calling an empty std::function throws.
                          if (then)
                              then();
                      });
}

void EmailsSection::setProblemLabel(QLabel *label)
{
    m_changing->setErrorLabel(label);
}

bool EmailsSection::busy() const
{
    return m_changing->busy();
}

void EmailsSection::refresh()
{
    showRows();
    const bool addable = OnboardingFlow::isEmail(m_newEmail->text()) && !busy();
    if (m_add->isEnabled() != addable)
        m_add->setEnabled(addable);
}

// Three cases: no account yet gives "Loading…", a failed load without an account gives no rows at
// all, and an account gives its addresses and perhaps the add row.
void EmailsSection::showRows()
{
    const std::optional<Hub::Account> &account = m_account->account();
    QList<QWidget *> rows;
    // "Loading…" until an account arrives, unless its load failed (the problem line says why).
    if (!account && m_account->accountRead() != HubAccount::Read::failed)
        rows.append(m_loading);
    if (account) {
        QList<std::pair<QString, int>> keys;
        QHash<QString, int> repeats;
        // The number keeps the keys unique when an address is listed twice: a, b, a gives (a, 0),
        // (b, 0), (a, 1). operator[] starts a new address at 0.
        for (const Hub::Email &entry : account->emails)
            keys.append({entry.email, repeats[entry.email]++});
        for (EmailRow *row : m_rows.reconcile(keys, m_rows.rowsPerTurn))
            rows.append(row);
        // keys has one item per entry in the same order, so index i fits both lists. A row still
        // to be made in a later turn is not found and is skipped.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (EmailRow *row = m_rows.find(keys.at(i)))
                row->present(account->emails.at(i).main, !busy());
        }
        // Entries are counted, repeated ones included: with 9 the add row is there, with 10 it is
        // left out.
        if (account->emails.size() < maximumAddresses)
            rows.append(m_addRow);
    }
    setRows(rows);
    // The rest of a long list comes in the next turns, from the account as it is then.
    if (!m_rows.complete())
        m_refresh->schedule();
}

// The handlers keep their own copy of the address, which is part of the row's key and so stays
// right for as long as the row is used. The repeat number is not passed on: two rows with the same
// address ask for the same change.
EmailRow *EmailsSection::makeRow(const QString &address)
{
    auto *row = new EmailRow(address, m_removeIcon, this);
    connect(row, &EmailRow::makeMainClicked, this,
            [this, address] { run([address](HubAccount *account) { return account->setMainEmail(address); }); });
    connect(row, &EmailRow::removeClicked, this,
            [this, address] { run([address](HubAccount *account) { return account->removeEmail(address); }); });
    return row;
}
