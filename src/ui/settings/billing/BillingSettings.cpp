// The billing pane's layouts and sections, kept in step with the model's billing answer and the
// pane's own state. The operations are in BillingSettingsOperations.cpp.
#include "ui/settings/billing/BillingSettings.h"

#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SettingsForm.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WheelGuard.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/billing/BillingText.h"
#include "ui/settings/billing/BundleButton.h"
#include "ui/settings/billing/ChargeRow.h"
#include "ui/settings/billing/MeetingRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The keys of rows whose identity is `id`, with how often it was listed before: each entry has its
// row, also one listed twice.
template <typename Entry, typename Id>
QList<std::pair<QString, int>> rowKeys(const QList<Entry> &entries, Id id)
{
    // The count before the increment becomes the second half of the key. Ids a, b, a give (a, 0),
    // (b, 0), (a, 1), so no two entries of one list share a key.
    QList<std::pair<QString, int>> keys;
    QHash<QString, int> repeats;
    for (const Entry &entry : entries) {
        const QString identity = id(entry);
        keys.append({identity, repeats[identity]++});
    }
    return keys;
}

// A big hour figure above its caption.
QVBoxLayout *figureColumn(QLabel *figure, QWidget *caption)
{
    // The pixel size set below replaces the size of the Body style; its family and the demi-bold
    // weight stay.
    QFont font = Typography::font(TextStyle::Body, QFont::DemiBold);
    font.setPixelSize(34);
    figure->setFont(font);
    // Has no parent yet; the addLayout call in buildCredit takes it over.
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(figure);
    column->addWidget(caption);
    return column;
}
}

// The three row factories read m_bundleRow, m_meetingsSection and m_paymentsSection only when they
// are called, so they can be set up here before build has created those widgets.
BillingSettings::BillingSettings(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_account(model->hubAccount())
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_purchase(new ViewOperation(this))
    , m_cardChange(new ViewOperation(this))
    , m_autoChange(new ViewOperation(this))
    , m_accountPage(new ViewOperation(this))
    , m_linked(linked())
    , m_bundleButtons([this](int usd) { return makeBundleButton(usd); })
    , m_meetingRows([this](const RowKey &) { return new MeetingRow(m_meetingsSection); })
    , m_chargeRows([this](const RowKey &) { return new ChargeRow(m_paymentsSection); })
{
    setObjectName(QStringLiteral("billingSettings"));
    // Must come before the lines below: the labels and buttons handed to the operations are
    // created in it.
    build();
    // Each says how it went below its own controls: nothing above them moves.
    m_purchase->setErrorLabel(m_problemLine);
    m_cardChange->setErrorLabel(m_cardProblem);
    m_autoChange->setErrorLabel(m_autoProblem);
    for (QWidget *control : {m_replaceCard, m_removeCard, m_addCard})
        m_cardChange->addControl(control);
    // The purchase and the automatic top-up get no controls here: makeBundleButton adds each
    // bundle button to m_purchase as it is made, and refreshAuto enables its two controls from
    // m_autoChange->busy().
    m_accountPage->addControl(m_openAccount);
    // The spinners show and the controls are disabled before an operation's first wait: a second
    // click finds them so.
    for (ViewOperation *operation : {m_purchase, m_cardChange, m_autoChange, m_accountPage})
        connect(operation, &ViewOperation::busyChanged, this, &BillingSettings::refresh);
    connect(m_account, &HubAccount::billingChanged, this, &BillingSettings::billingChanged);
    connect(m_account, &HubAccount::historyChanged, m_refresh, &QueuedRefresh::schedule);
    // The reason is kept in m_note rather than written to the label, so each later refresh can
    // show it again or hide it along with the bundles.
    connect(m_account, &HubAccount::checkoutInstead, this, [this](const QString &reason) {
        m_note = reason;
        m_refresh->schedule();
    });
    connect(m_account, &HubAccount::linkChanged, this, &BillingSettings::linkChanged);
    connect(m_model, &AppModel::profileChanged, this, &BillingSettings::linkChanged);
    refresh();
}

BillingSettings::~BillingSettings()
{
    // What the watch would show goes with the pane.
    m_account->stopWatching();
}

// The sections are built once, whatever the billing mode. refresh only shows, hides and fills
// them, so it can use their pointers without null checks.
void BillingSettings::build()
{
    auto *form = new SettingsForm(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form);

    m_connect = textLine(form, QStringLiteral("connect"), TextStyle::Body, ColorRole::Secondary);
    m_connect->setText(QStringLiteral("Connect this Mac to a congregation first."));
    form->add(m_connect);

    m_included = new FormSection(QStringLiteral("Billing"), QString(), form);
    m_included->setObjectName(QStringLiteral("includedSection"));
    QLabel *included = textLine(m_included, QStringLiteral("included"), TextStyle::Title3, ColorRole::Primary,
                                LineWrap::OneLine);
    included->setText(QStringLiteral("Included: no charge"));
    m_included->addRow(included);
    form->add(m_included);

    buildCredit(form);
    buildBuy(form);
    buildCard(form);
    buildAuto(form);
    buildManage(form);
    buildHistory(form);
}

void BillingSettings::buildCredit(SettingsForm *form)
{
    m_credit = new FormSection(QStringLiteral("Credit"), QString(), this);
    m_credit->setObjectName(QStringLiteral("creditSection"));
    // Takes the place of the figures while there is no billing answer, telling that it is loading
    // or what went wrong.
    m_creditStatus = textLine(m_credit, QStringLiteral("creditStatus"), TextStyle::Body, ColorRole::Secondary);
    m_credit->addRow(m_creditStatus);

    // One widget around the figures lets refreshCredit show or hide them with a single call.
    m_figures = new QWidget(m_credit);
    m_freeHours = textLine(m_figures, QStringLiteral("freeHours"), TextStyle::Body, ColorRole::Primary, LineWrap::OneLine);
    auto *freeCaption = new SymbolLabel(QStringLiteral("gift"), QStringLiteral("free this month"), ColorRole::Secondary,
                                        TextStyle::Body, m_figures);
    m_paidHours = textLine(m_figures, QStringLiteral("paidHours"), TextStyle::Body, ColorRole::Primary, LineWrap::OneLine);
    QLabel *paidCaption = textLine(m_figures, QStringLiteral("paidCaption"), TextStyle::Body, ColorRole::Secondary,
                                   LineWrap::OneLine);
    paidCaption->setText(QStringLiteral("paid hours left"));
    // Red from the start, because refreshCredit shows the balance only when the paid hours are
    // below zero.
    m_balance = textLine(m_figures, QStringLiteral("balance"), TextStyle::Title3, ColorRole::Red, LineWrap::OneLine);
    auto *figures = new QHBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(24);
    figures->addLayout(figureColumn(m_freeHours, freeCaption));
    figures->addLayout(figureColumn(m_paidHours, paidCaption));
    // Takes the spare width, which keeps the two hour figures together at the leading edge and the
    // balance at the far end.
    figures->addStretch(1);
    figures->addWidget(m_balance, 0, Qt::AlignTop);
    m_credit->addRow(m_figures);

    m_freeLine = textLine(m_credit, QStringLiteral("freeLine"), TextStyle::Callout, ColorRole::Secondary);
    m_credit->addRow(m_freeLine);
    m_outOfCredit = textLine(m_credit, QStringLiteral("outOfCredit"), TextStyle::Body, ColorRole::Red);
    m_credit->addRow(m_outOfCredit);
    form->add(m_credit);
}

void BillingSettings::buildBuy(SettingsForm *form)
{
    m_buy = new FormSection(QStringLiteral("Buy hours"), QString(), this);
    m_buy->setObjectName(QStringLiteral("buySection"));
    // Starts without text; refreshBuy writes it when the billing answer has a discount.
    m_discount = new SymbolLabel(QStringLiteral("tag"), QString(), ColorRole::Green, TextStyle::Body, m_buy);
    m_discount->setObjectName(QStringLiteral("discount"));
    m_buy->addRow(m_discount);

    m_bundleRow = new QWidget(m_buy);
    m_bundleRow->setObjectName(QStringLiteral("bundles"));
    // Left empty here: refreshBuy fills it with the buttons for the bundles the hub lists.
    m_bundleLayout = new QHBoxLayout(m_bundleRow);
    m_bundleLayout->setContentsMargins(0, 0, 0, 0);
    m_buy->addRow(m_bundleRow);

    m_saveCardToggle = new QCheckBox(QStringLiteral("Save this card for 1-click top-ups"), m_buy);
    m_saveCardToggle->setObjectName(QStringLiteral("saveCard"));
    // setChecked does not emit clicked, so this handler runs only for the operator's choice.
    // m_saveCard holds that choice and refreshBuy writes it back to the box.
    connect(m_saveCardToggle, &QCheckBox::clicked, this, [this](bool on) { m_saveCard = on; });
    m_buy->addRow(m_saveCardToggle);

    // Holds the spinner and its text, so both appear and vanish together with the purchase.
    m_buyingRow = new QWidget(m_buy);
    m_buyingRow->setObjectName(QStringLiteral("buyingRow"));
    m_buyingText = textLine(m_buyingRow, QStringLiteral("buyingText"), TextStyle::Body, ColorRole::Secondary,
                            LineWrap::OneLine);
    auto *buying = new QHBoxLayout(m_buyingRow);
    buying->setContentsMargins(0, 0, 0, 0);
    buying->addWidget(new ActivitySpinner(14, m_buyingRow));
    buying->addWidget(m_buyingText, 1);
    m_buy->addRow(m_buyingRow);

    m_noteLine = textLine(m_buy, QStringLiteral("note"), TextStyle::Callout, ColorRole::Secondary);
    m_buy->addRow(m_noteLine);
    m_unavailable = textLine(m_buy, QStringLiteral("unavailable"), TextStyle::Body, ColorRole::Secondary);
    // The text never changes; refreshBuy shows the line in place of the bundles when canBuy is
    // false.
    m_unavailable->setText(BillingText::buyingUnavailable());
    m_buy->addRow(m_unavailable);
    m_problemLine = textLine(m_buy, QStringLiteral("problem"), TextStyle::Body, ColorRole::Red);
    m_buy->addRow(m_problemLine);
    form->add(m_buy);
}

void BillingSettings::buildCard(SettingsForm *form)
{
    m_card = new FormSection(QStringLiteral("Card"), QString(), this);
    m_card->setObjectName(QStringLiteral("cardSection"));
    m_card->setFooter(QStringLiteral("The card is saved with Stripe, on Stripe's own page; Vorlune only sees its brand and "
                                     "last 4 digits."));
    m_cardLabel = new SymbolLabel(QStringLiteral("creditcard"), QString(), ColorRole::Primary, TextStyle::Body, m_card);
    m_cardLabel->setObjectName(QStringLiteral("cardLabel"));
    m_cardExpiry = textLine(m_card, QStringLiteral("cardExpiry"), TextStyle::Caption, ColorRole::Secondary, LineWrap::OneLine);
    m_noCard = textLine(m_card, QStringLiteral("noCard"), TextStyle::Body, ColorRole::Secondary, LineWrap::OneLine);
    m_noCard->setText(QStringLiteral("No card saved"));
    m_replaceCard = new QPushButton(QStringLiteral("Replace…"), m_card);
    m_replaceCard->setObjectName(QStringLiteral("replaceCard"));
    m_removeCard = new QPushButton(QStringLiteral("Remove"), m_card);
    m_removeCard->setObjectName(QStringLiteral("removeCard"));
    m_addCard = new QPushButton(QStringLiteral("Add a card…"), m_card);
    m_addCard->setObjectName(QStringLiteral("addCard"));
    // Replace and Add share addCard; which of the two buttons is visible depends only on whether a
    // card is saved.
    connect(m_replaceCard, &QPushButton::clicked, this, [this] { addCard(); });
    connect(m_addCard, &QPushButton::clicked, this, [this] { addCard(); });
    connect(m_removeCard, &QPushButton::clicked, this, &BillingSettings::confirmRemove);

    // One row serves both states: label, expiry, Replace and Remove for a saved card, the no-card
    // line and Add otherwise. refreshCard chooses between the two sets.
    auto *row = new QHBoxLayout;
    row->addWidget(m_cardLabel);
    row->addWidget(m_cardExpiry);
    row->addWidget(m_noCard);
    row->addStretch(1);
    row->addWidget(m_replaceCard);
    row->addWidget(m_removeCard);
    row->addWidget(m_addCard);
    m_card->addRow(row);
    m_cardProblem = textLine(m_card, QStringLiteral("cardProblem"), TextStyle::Body, ColorRole::Red);
    m_card->addRow(m_cardProblem);
    form->add(m_card);
}

void BillingSettings::buildAuto(SettingsForm *form)
{
    m_auto = new FormSection(QStringLiteral("Automatic top-up"), QString(), this);
    m_auto->setObjectName(QStringLiteral("autoSection"));
    m_autoToggle = new QCheckBox(QStringLiteral("Top up automatically"), m_auto);
    m_autoToggle->setObjectName(QStringLiteral("autoTopUp"));
    m_auto->addRow(m_autoToggle);
    m_autoBundle = new QComboBox(m_auto);
    m_autoBundle->setObjectName(QStringLiteral("autoBundle"));
    auto *picker = new QHBoxLayout;
    QLabel *bundleLabel = textLine(m_auto, QStringLiteral("autoBundleLabel"), TextStyle::Body, ColorRole::Primary,
                                   LineWrap::OneLine);
    bundleLabel->setText(QStringLiteral("Bundle"));
    bundleLabel->setBuddy(m_autoBundle);
    picker->addWidget(bundleLabel);
    picker->addStretch(1);
    picker->addWidget(m_autoBundle);
    m_auto->addRow(picker);
    m_autoProblem = textLine(m_auto, QStringLiteral("autoProblem"), TextStyle::Body, ColorRole::Red);
    m_auto->addRow(m_autoProblem);

    // Only the operator's own click or choice may change what the card is charged for.
    connect(m_autoToggle, &QCheckBox::clicked, this, [this](bool on) {
        // The price from the last answer is passed along, so switching top-up on or off keeps the
        // chosen bundle: with 20 stored, ticking the box calls autoChosen(true, 20). Without a
        // billing answer the click starts nothing.
        if (m_account->billing())
            autoChosen(on, m_account->billing()->autoTopUp.usd);
    });
    WheelGuard::apply(m_autoBundle);
    connect(m_autoBundle, &QComboBox::activated, this, [this](int index) {
        // The reverse of the toggle: the price is new and the enabled state is passed on as last
        // answered. The price comes from the item's data, so the wording of its label does not
        // matter.
        if (m_account->billing() && index >= 0)
            autoChosen(m_account->billing()->autoTopUp.enabled, m_autoBundle->itemData(index).toInt());
    });
    form->add(m_auto);
}

void BillingSettings::buildManage(SettingsForm *form)
{
    m_manage = new FormSection(QString(), QString(), this);
    m_manage->setObjectName(QStringLiteral("manageSection"));
    m_manage->setFooter(BillingText::accountFooter());
    m_openAccount = new QPushButton(QStringLiteral("Buy credit / Manage billing…"), m_manage);
    m_openAccount->setObjectName(QStringLiteral("openAccount"));
    connect(m_openAccount, &QPushButton::clicked, this, [this] { openAccount(); });
    // Visible only while m_accountPage is busy, which refresh checks on each pass.
    m_openingSpinner = new ActivitySpinner(14, m_manage);
    m_openingSpinner->setObjectName(QStringLiteral("openingSpinner"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_openAccount);
    row->addWidget(m_openingSpinner);
    row->addStretch(1);
    m_manage->addRow(row);
    form->add(m_manage);
}

void BillingSettings::buildHistory(SettingsForm *form)
{
    m_meetingsSection = new FormSection(QStringLiteral("Meetings"), QString(), this);
    m_meetingsSection->setObjectName(QStringLiteral("meetingsSection"));
    m_meetingsNote = textLine(m_meetingsSection, QStringLiteral("meetingsNote"), TextStyle::Body, ColorRole::Secondary);
    m_meetingsSection->addRow(m_meetingsNote);
    form->add(m_meetingsSection);

    // Needs no note for an empty list, since refresh hides the whole section while there are no
    // charges.
    m_paymentsSection = new FormSection(QStringLiteral("Payments"), QString(), this);
    m_paymentsSection->setObjectName(QStringLiteral("paymentsSection"));
    form->add(m_paymentsSection);
}

void BillingSettings::billingChanged()
{
    // Done at once, while the widgets wait for the queued refresh, so an open confirmation is
    // dealt with as soon as the answer changes.
    closeStaleConfirmation();
    m_refresh->schedule();
}

void BillingSettings::linkChanged()
{
    // Scheduled even when the link turns out unchanged, because a profile change can also alter
    // setupDone, which refresh reads.
    m_refresh->schedule();
    // Both the account's linkChanged and the model's profileChanged arrive here, possibly for the
    // same event. Comparing with m_linked lets only a real change go on to the steps below.
    if (linked() == m_linked)
        return;
    m_linked = linked();
    if (!m_linked) {
        // What was said belongs to the congregation left (whose watch ended with it).
        m_note.reset();
        // These are the three operations that were given an error label in the constructor; the
        // one for the account page has none there.
        for (ViewOperation *operation : {m_purchase, m_cardChange, m_autoChange})
            operation->showError(std::nullopt);
        return;
    }
    // Joined again while in view: the new link is loaded at once.
    if (isVisible())
        load();
}

void BillingSettings::refresh()
{
    const bool setUp = m_model->profile().setupDone;
    const std::optional<Hub::Billing> &billing = m_account->billing();
    // Being included needs a billing answer, while credit does not. After setup and before the
    // first answer credit is therefore true, and its section shows the loading text or the
    // problem.
    const bool included = setUp && billing && billing->mode == Hub::BillingMode::internal;
    const bool credit = setUp && !included;
    // True only with a billing answer, so the code under cardOffered below may dereference
    // billing.
    const bool cardOffered = credit && billing && billing->canSaveCard;

    // Exactly one of the first three is shown: connect before setup, included for internal
    // billing, and credit in every other case.
    WidgetSync::setVisible(m_connect, !setUp);
    WidgetSync::setVisible(m_included, included);
    WidgetSync::setVisible(m_credit, credit);
    WidgetSync::setVisible(m_buy, credit && billing);
    WidgetSync::setVisible(m_card, cardOffered);
    WidgetSync::setVisible(m_auto, cardOffered);
    WidgetSync::setVisible(m_manage, credit);
    WidgetSync::setVisible(m_meetingsSection, setUp);
    WidgetSync::setVisible(m_paymentsSection, setUp && !m_account->charges().isEmpty());

    // The rest of a long list comes in the next turns, from the answers as they are then.
    bool more = false;
    // Sections that are hidden keep their old contents; they are filled again in the same pass
    // that shows them.
    if (credit)
        refreshCredit(billing);
    if (credit && billing) {
        refreshBuy(*billing);
        // reconcile is given a limit per turn, so some buttons may still have to be made after
        // this pass.
        more = !m_bundleButtons.complete();
    }
    if (cardOffered) {
        refreshCard(*billing);
        refreshAuto(*billing);
    }
    WidgetSync::setVisible(m_openingSpinner, m_accountPage->busy());
    if (setUp) {
        refreshHistory();
        // Asked after refreshHistory, since complete() tells how far its reconcile calls got.
        // Buttons still outstanding from above keep this true as well.
        more = more || !m_meetingRows.complete() || !m_chargeRows.complete();
    }
    if (more)
        m_refresh->schedule();
}

void BillingSettings::refreshCredit(const std::optional<Hub::Billing> &billing)
{
    WidgetSync::setVisible(m_creditStatus, !billing);
    WidgetSync::setVisible(m_figures, billing.has_value());
    WidgetSync::setVisible(m_freeLine, billing.has_value());
    WidgetSync::setVisible(m_outOfCredit, billing && billing->outOfCredit);
    if (!billing) {
        // A hub that answered is never called unreachable: what it answered says what went wrong.
        const std::optional<Problem> &problem = m_account->billingProblem();
        QString status = QStringLiteral("Loading…");
        // After a failed read, the problem's own text is used if the hub was reached; with no
        // problem recorded, or one that says it was unreachable, the general text is used. Other
        // read states keep the loading text.
        if (m_account->billingRead() == HubAccount::Read::failed)
            status = problem && !problem->unreachable() ? problem->text : BillingText::unreachable();
        WidgetSync::setText(m_creditStatus, status);
        return;
    }
    WidgetSync::setText(m_freeHours, BillingText::hours(billing->freeLeftHours));
    // Overdrawn hours are shown as zero: at -1.5 this figure gets 0.0 and the balance becomes
    // visible below. At 2.0 the figure gets 2.0 and the balance stays hidden.
    WidgetSync::setText(m_paidHours, BillingText::hours(std::max(billing->paidHoursLeft, 0.0)));
    WidgetSync::setText(m_balance, BillingText::usd(billing->balanceUSD));
    WidgetSync::setVisible(m_balance, billing->paidHoursLeft < 0);
    WidgetSync::setText(m_freeLine, BillingText::freeLine(*billing));
    // The wording is the hub's own; the line is visible only while outOfCredit is set.
    WidgetSync::setText(m_outOfCredit, billing->message);
}

void BillingSettings::refreshBuy(const Hub::Billing &billing)
{
    const bool byCard = m_account->oneClick();
    const bool buying = m_purchase->busy();
    WidgetSync::setVisible(m_discount, billing.canBuy && billing.discountPercent);
    // Without a discount the line is hidden, so its old text may stay.
    if (billing.discountPercent)
        m_discount->setText(QString::number(*billing.discountPercent)
                            + QStringLiteral("% off your next bundle (from your code)"));

    WidgetSync::setVisible(m_bundleRow, billing.canBuy);
    // Buttons are kept in place and follow the bundles in the hub's order.
    QList<int> prices;
    // The price is the key by which reconcile keeps a button and find returns it.
    for (const Hub::Bundle &bundle : billing.bundles)
        prices.append(bundle.usd);
    const QList<BundleButton *> buttons = m_bundleButtons.reconcile(prices, m_bundleButtons.rowsPerTurn);
    for (const Hub::Bundle &bundle : billing.bundles) {
        // find may give null for a bundle whose button is not made yet. A later turn makes it, and
        // this loop then fills it.
        if (BundleButton *button = m_bundleButtons.find(bundle.usd))
            button->setBundle(bundle, billing.discountPercent);
    }
    WidgetSync::setWidgets(m_bundleLayout, {buttons.cbegin(), buttons.cend()}, 1);

    WidgetSync::setVisible(m_saveCardToggle, billing.canBuy && !byCard && billing.canSaveCard);
    {
        const QSignalBlocker blocker(m_saveCardToggle);
        m_saveCardToggle->setChecked(m_saveCard);
    }
    WidgetSync::setVisible(m_buyingRow, billing.canBuy && buying);
    // m_buyingPrice and m_buyingByCard describe the purchase under way, so the text is built from
    // them only while one is running.
    if (buying)
        WidgetSync::setText(m_buyingText, BillingText::buyingText(m_buyingPrice, m_buyingByCard));
    WidgetSync::setVisible(m_noteLine, billing.canBuy && m_note);
    WidgetSync::setText(m_noteLine, m_note.value_or(QString()));
    WidgetSync::setVisible(m_unavailable, !billing.canBuy);
    m_buy->setFooter(BillingText::buyFooter(billing));
}

void BillingSettings::refreshCard(const Hub::Billing &billing)
{
    const bool saved = billing.card.has_value();
    WidgetSync::setVisible(m_cardLabel, saved);
    WidgetSync::setVisible(m_replaceCard, saved);
    WidgetSync::setVisible(m_removeCard, saved);
    WidgetSync::setVisible(m_noCard, !saved);
    WidgetSync::setVisible(m_addCard, !saved);
    // Even a saved card may have no expiry text, so the line's visibility follows the text and not
    // the card.
    const std::optional<QString> expiry = saved ? BillingText::cardExpiry(*billing.card) : std::nullopt;
    WidgetSync::setVisible(m_cardExpiry, expiry.has_value());
    if (saved)
        m_cardLabel->setText(billing.card->label());
    WidgetSync::setText(m_cardExpiry, expiry.value_or(QString()));
}

void BillingSettings::refreshAuto(const Hub::Billing &billing)
{
    // Shown from the last billing answer under signal blockers: a new answer never starts a change.
    const QSignalBlocker toggleBlocker(m_autoToggle);
    const QSignalBlocker pickerBlocker(m_autoBundle);
    m_autoToggle->setChecked(billing.autoTopUp.enabled);
    // The list is rebuilt only on a real difference in count, price or label. If just the label of
    // the bundle for 20 changes, count and data still match but the text does not, and the picker
    // is filled anew.
    bool same = m_autoBundle->count() == billing.bundles.size();
    for (qsizetype i = 0; same && i < billing.bundles.size(); ++i)
        same = m_autoBundle->itemData(int(i)).toInt() == billing.bundles.at(i).usd
            && m_autoBundle->itemText(int(i)) == BillingText::bundleChoice(billing.bundles.at(i));
    if (!same) {
        m_autoBundle->clear();
        for (const Hub::Bundle &bundle : billing.bundles)
            m_autoBundle->addItem(BillingText::bundleChoice(bundle), bundle.usd);
    }
    // findData gives -1 when the stored price is not among the bundles, and the picker then shows
    // no choice.
    m_autoBundle->setCurrentIndex(m_autoBundle->findData(billing.autoTopUp.usd));
    // Top-up needs a card to charge, and a running change has to end before the next. Without a
    // card both controls still show the hub's values but cannot be used.
    const bool usable = billing.card && !m_autoChange->busy();
    m_autoToggle->setEnabled(usable);
    m_autoBundle->setEnabled(usable);
    m_auto->setFooter(BillingText::autoFooter(billing));
}

void BillingSettings::refreshHistory()
{
    const QList<Hub::Meeting> &meetings = m_account->meetings();
    const QList<Hub::Charge> &charges = m_account->charges();
    std::optional<QString> note;
    // A problem comes before the text for an empty list, because a failed read does not tell
    // whether there were meetings. A notice is reworded here; other problems keep their own text.
    if (const std::optional<Problem> &problem = m_account->historyProblem())
        note = problem->notice() ? QStringLiteral("The history is available after the next update.") : problem->text;
    // An empty list means no meetings only once the hub has answered; while it loads, nothing shows.
    if (!note && meetings.isEmpty() && m_account->historyRead() == HubAccount::Read::answered)
        note = QStringLiteral("No meetings yet.");
    WidgetSync::setVisible(m_meetingsNote, note.has_value());
    WidgetSync::setText(m_meetingsNote, note.value_or(QString()));

    // Rows are kept in place by what they show, in the hub's order.
    QList<QWidget *> meetingRows;
    // The note goes first, above meetings that may still be listed from an earlier answer, and is
    // left out when there is nothing to say.
    if (note)
        meetingRows.append(m_meetingsNote);
    // A meeting is identified by its start in milliseconds since the epoch. Two that start at the
    // same instant get the keys (start, 0) and (start, 1), and so a row each.
    const QList<RowKey> meetingKeys = rowKeys(
        meetings, [](const Hub::Meeting &meeting) { return QString::number(meeting.startedAt.toMSecsSinceEpoch()); });
    for (MeetingRow *row : m_meetingRows.reconcile(meetingKeys, m_meetingRows.rowsPerTurn))
        meetingRows.append(row);
    for (qsizetype i = 0; i < meetings.size(); ++i) {
        // Keys and meetings have the same length and order, so index i names the same entry in
        // both. An entry whose row is not made yet gives null and is filled in a later turn.
        if (MeetingRow *row = m_meetingRows.find(meetingKeys.at(i)))
            row->setMeeting(meetings.at(i));
    }
    m_meetingsSection->setRows(meetingRows);

    // A charge brings its own id; rowKeys still tells apart entries that share one.
    const QList<RowKey> chargeKeys = rowKeys(charges, [](const Hub::Charge &charge) { return charge.id(); });
    const QList<ChargeRow *> chargeRows = m_chargeRows.reconcile(chargeKeys, m_chargeRows.rowsPerTurn);
    for (qsizetype i = 0; i < charges.size(); ++i) {
        if (ChargeRow *row = m_chargeRows.find(chargeKeys.at(i)))
            row->setCharge(charges.at(i));
    }
    // Handed over after the loop, so rows made in this turn already carry their charge when they
    // are passed to the section.
    m_paymentsSection->setRows({chargeRows.cbegin(), chargeRows.cend()});
}

BundleButton *BillingSettings::makeBundleButton(int usd)
{
    auto *button = new BundleButton(m_bundleRow);
    // The price makes the name unique among the bundles: 20 gives bundle20.
    button->setObjectName(QStringLiteral("bundle%1").arg(usd));
    // The bundle is read from the button at the moment of the click and not captured here, because
    // refreshBuy may since have given the same button new terms for its price.
    connect(button, &QPushButton::clicked, this, [this, button] { bundlePressed(button->bundle()); });
    // Registered on creation, since buttons are made during refreshes and not in build.
    m_purchase->addControl(button);
    return button;
}

// Pairs with hideEvent: showing loads the data, hiding ends the watch. Both pass over spontaneous
// events, which come from the window system, so minimising and restoring the window neither
// reloads nor stops a running watch.
void BillingSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window brought back from the dock is no new showing.
    if (!event->spontaneous())
        load();
}

// The destructor stops the watch too, so stopWatching can run twice for one pane, here and again
// when the pane is destroyed.
void BillingSettings::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Switched to another tab or closed: nothing follows the payment any more.
    if (!event->spontaneous())
        m_account->stopWatching();
}
