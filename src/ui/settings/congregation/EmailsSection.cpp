#include "ui/settings/congregation/EmailsSection.h"

#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "core/OnboardingFlow.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Rows hold the hub's entries; more than this many addresses cannot be added.
constexpr qsizetype maximumAddresses = 10;

// One row per entry, keyed by its address and how many entries before it have the same one.
QString rowKey(const QString &address, int repeat)
{
    return address + u'\n' + QString::number(repeat);
}
}

// One address: the address (selectable), the "Main" badge, and for the others "Make main" and
// a remove button.
class EmailRow final : public QWidget {
public:
    EmailRow(EmailsSection *section, const QString &address, QWidget *parent)
        : QWidget(parent)
        , m_badge(new QLabel(QStringLiteral("Main"), this))
        , m_makeMain(new QPushButton(QStringLiteral("Make main"), this))
        , m_remove(new QToolButton(this))
    {
        setObjectName(QStringLiteral("emailRow:") + address);
        auto *label = new QLabel(address, this);
        label->setObjectName(QStringLiteral("address"));
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_badge->setObjectName(QStringLiteral("mainBadge"));
        m_badge->setTextFormat(Qt::PlainText);
        Typography::apply(m_badge, TextStyle::Caption, QFont::Bold);
        QColor tint = ColorRoles::color(ColorRole::Accent);
        tint.setAlphaF(0.2f);
        m_badge->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 7px; padding: 2px 6px; }").arg(tint.name(QColor::HexArgb)));
        m_makeMain->setObjectName(QStringLiteral("makeMain"));
        m_remove->setObjectName(QStringLiteral("removeEmail"));
        m_remove->setAutoRaise(true);
        m_remove->setIcon(Symbol::icon(QStringLiteral("minus.circle"), ColorRole::Red, 16));
        m_remove->setToolTip(QStringLiteral("Remove this e-mail"));
        m_remove->setAccessibleName(QStringLiteral("Remove this e-mail"));

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(label);
        row->addWidget(m_badge);
        row->addStretch(1);
        row->addWidget(m_makeMain);
        row->addWidget(m_remove);

        QObject::connect(m_makeMain, &QPushButton::clicked, section, [section, address] {
            section->run([address](HubAccount *account) { return account->setMainEmail(address); });
        });
        QObject::connect(m_remove, &QToolButton::clicked, section, [section, address] {
            section->run([address](HubAccount *account) { return account->removeEmail(address); });
        });
    }

    void present(bool main, bool enabled)
    {
        WidgetSync::setVisible(m_badge, main);
        WidgetSync::setVisible(m_makeMain, !main);
        WidgetSync::setVisible(m_remove, !main);
        if (isEnabled() != enabled)
            setEnabled(enabled);
    }

private:
    QLabel *m_badge;
    QPushButton *m_makeMain;
    QToolButton *m_remove;
};

EmailsSection::EmailsSection(AppModel *model, QWidget *parent)
    : FormSection(
        QStringLiteral("E-mails"),
        QStringLiteral(
            "The main e-mail gets the receipts for credit. Any of these addresses can get a code to connect another Mac."),
        parent)
    , m_model(model)
    , m_account(model->hubAccount())
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_loading(new QLabel(QStringLiteral("Loading…"), this))
    , m_rowsBox(new QWidget(this))
    , m_addRow(new QWidget(this))
    , m_newEmail(new QLineEdit(m_addRow))
    , m_add(new QPushButton(QStringLiteral("Add"), m_addRow))
{
    setObjectName(QStringLiteral("emailsSection"));
    m_loading->setObjectName(QStringLiteral("emailsLoading"));
    m_loading->setTextFormat(Qt::PlainText);
    ColorRoles::apply(m_loading, ColorRole::Secondary);
    auto *rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_newEmail->setObjectName(QStringLiteral("newEmail"));
    m_newEmail->setPlaceholderText(QStringLiteral("Add an e-mail"));
    m_add->setObjectName(QStringLiteral("addEmail"));
    auto *addLine = new QHBoxLayout(m_addRow);
    addLine->setContentsMargins(0, 0, 0, 0);
    addLine->addWidget(m_newEmail, 1);
    addLine->addWidget(m_add);
    addRow(m_loading);
    addRow(m_rowsBox);
    addRow(m_addRow);
    connect(m_newEmail, &QLineEdit::returnPressed, this, &EmailsSection::add);
    connect(m_add, &QPushButton::clicked, this, &EmailsSection::add);
    connect(m_newEmail, &QLineEdit::textChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_account, &HubAccount::accountChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_account, &HubAccount::accountProblemChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void EmailsSection::add()
{
    if (m_adding)
        return;
    const QString address = OnboardingFlow::trimmedAddress(m_newEmail->text());
    if (!OnboardingFlow::isEmail(address))
        return;
    addAddress(address);
}

QCoro::Task<> EmailsSection::addAddress(QString address)
{
    const QPointer<EmailsSection> self(this);
    m_adding = true;
    // Moved in from named values: GCC 12 freed temporaries made inside a co_await expression while the awaited call still used
    // them.
    Change operation = [address](HubAccount *account) { return account->addEmail(address); };
    std::function<void()> emptyField = [this] { m_newEmail->clear(); };
    co_await change(std::move(operation), std::move(emptyField));
    if (self)
        m_adding = false;
}

void EmailsSection::run(Change operation, std::function<void()> then)
{
    change(std::move(operation), std::move(then));
}

QCoro::Task<> EmailsSection::change(Change operation, std::function<void()> then)
{
    const QPointer<EmailsSection> self(this);
    ++m_busy;
    refresh();
    const bool changed = co_await operation(m_account);
    if (!self)
        co_return;
    if (changed) {
        if (then)
            then();
        const std::optional<HubClient::Account> &account = m_account->account();
        if (account && !account->mainEmail.isEmpty()) {
            Profile profile = m_model->profile();
            profile.email = account->mainEmail;
            m_model->saveProfile(profile);
        }
    }
    --m_busy;
    refresh();
}

void EmailsSection::refresh()
{
    const std::optional<HubClient::Account> &account = m_account->account();
    WidgetSync::setVisible(m_loading, !account && !m_account->accountProblem());
    showRows();
    WidgetSync::setVisible(m_addRow, account && account->emails.size() < maximumAddresses);
    const bool addable = OnboardingFlow::isEmail(m_newEmail->text()) && !busy();
    if (m_add->isEnabled() != addable)
        m_add->setEnabled(addable);
}

void EmailsSection::showRows()
{
    auto *layout = static_cast<QVBoxLayout *>(m_rowsBox->layout());
    QMap<QString, EmailRow *> kept;
    QMap<QString, int> repeats;
    int position = 0;
    if (const std::optional<HubClient::Account> &account = m_account->account()) {
        for (const HubClient::Email &entry : account->emails) {
            const QString key = rowKey(entry.email, repeats[entry.email]++);
            EmailRow *row = m_rows.take(key);
            if (!row)
                row = new EmailRow(this, entry.email, m_rowsBox);
            if (layout->indexOf(row) != position) {
                layout->removeWidget(row);
                layout->insertWidget(position, row);
            }
            row->present(entry.main, !busy());
            kept.insert(key, row);
            ++position;
        }
    }
    for (EmailRow *gone : std::as_const(m_rows)) {
        layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_rows = kept;
    WidgetSync::setVisible(m_rowsBox, position > 0);
}
