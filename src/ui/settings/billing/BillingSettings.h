#pragma once

#include "base/Outcome.h"
#include "core/TopUpRequest.h"
#include "hub/BillingRecords.h"
#include "ui/kit/KeyedRows.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class AppModel;
class ActivitySpinner;
class BundleButton;
class ChargeRow;
class FormSection;
class HubAccount;
class MeetingRow;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMessageBox;
class QPushButton;
class QueuedRefresh;
class SettingsForm;
class SymbolLabel;
class ViewOperation;

// The billing tab of the settings window: the congregation's credit, buying bundles of hours by
// one click on the saved card or on the payment page in the browser, the saved card, automatic
// top-up, the account page, and the meeting and payment history. Pages open in the system browser;
// the account's payment watch then shows the new credit once the hub reports it, until the pane
// leaves the screen.
class BillingSettings : public QWidget {
    Q_OBJECT
public:
    explicit BillingSettings(AppModel *model, QWidget *parent = nullptr);

    ~BillingSettings() override;

    // Re-reads billing and the history; runs each time the pane comes into view, and when this
    // computer joins a congregation while it is in view.
    QCoro::Task<> load();
    // Buys the bundle of `usd` dollars, by one click when the saved card can be charged, else on
    // the payment page, and shows how it went.
    QCoro::Task<> buy(int usd);
    // Opens the card-setup page.
    void addCard();
    void removeCard();
    // Opens the congregation's account page, signed in.
    void openAccount();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A history row's key: what identifies its entry, and how often that was listed before.
    using RowKey = std::pair<QString, int>;

    void build();
    void buildCredit(SettingsForm *form);
    void buildBuy(SettingsForm *form);
    void buildCard(SettingsForm *form);
    void buildAuto(SettingsForm *form);
    void buildManage(SettingsForm *form);
    void buildHistory(SettingsForm *form);

    void refresh();
    void refreshCredit(const std::optional<Hub::Billing> &billing);
    void refreshBuy(const Hub::Billing &billing);
    void refreshCard(const Hub::Billing &billing);
    void refreshAuto(const Hub::Billing &billing);
    void refreshHistory();
    BundleButton *makeBundleButton(int usd);

    bool linked() const;
    void billingChanged();
    void linkChanged();
    void bundlePressed(const Hub::Bundle &bundle);
    void confirmBuy(const Hub::Bundle &bundle);
    void askAboutLastPayment(const TopUpRequest::Purchase &unsettled);
    QString confirmTitle(const Hub::Bundle &bundle) const;
    QString confirmButton(const Hub::Bundle &bundle) const;
    void closeStaleConfirmation();
    void confirmRemove();
    void autoChosen(bool enabled, int usd);

    // A change of billing at the hub, run by `operation`; the account re-reads billing once it is taken.
    void changeBilling(ViewOperation *operation, std::function<QCoro::Task<Outcome<>>(HubAccount *)> change);

    AppModel *m_model;
    HubAccount *m_account;
    QueuedRefresh *m_refresh;

    // The operations started here. All but the account page show their outcome in a problem line
    // below their controls.
    ViewOperation *m_purchase;
    ViewOperation *m_cardChange;
    ViewOperation *m_autoChange;
    ViewOperation *m_accountPage;

    // The pane's own state.
    bool m_linked = false;
    std::optional<QString> m_note;
    bool m_saveCard = true;
    // The price the running purchase charges, as it was confirmed.
    QString m_buyingPrice;
    bool m_buyingByCard = false;
    QPointer<QMessageBox> m_buyDialog;
    // The bundle the open confirmation would buy.
    Hub::Bundle m_buyBundle;
    QPointer<QMessageBox> m_removeDialog;

    // Layouts and sections.
    QLabel *m_connect = nullptr;
    FormSection *m_included = nullptr;
    FormSection *m_credit = nullptr;
    FormSection *m_buy = nullptr;
    FormSection *m_card = nullptr;
    FormSection *m_auto = nullptr;
    FormSection *m_manage = nullptr;
    FormSection *m_meetingsSection = nullptr;
    FormSection *m_paymentsSection = nullptr;

    // Credit.
    QLabel *m_creditStatus = nullptr;
    QWidget *m_figures = nullptr;
    QLabel *m_freeHours = nullptr;
    QLabel *m_paidHours = nullptr;
    QLabel *m_balance = nullptr;
    QLabel *m_freeLine = nullptr;
    QLabel *m_outOfCredit = nullptr;

    // Buy hours.
    SymbolLabel *m_discount = nullptr;
    QWidget *m_bundleRow = nullptr;
    QHBoxLayout *m_bundleLayout = nullptr;
    // By price: the bundle's identity at the hub.
    KeyedRows<int, BundleButton> m_bundleButtons;
    QCheckBox *m_saveCardToggle = nullptr;
    QWidget *m_buyingRow = nullptr;
    QLabel *m_buyingText = nullptr;
    QLabel *m_noteLine = nullptr;
    QLabel *m_unavailable = nullptr;
    QLabel *m_problemLine = nullptr;

    // Card.
    SymbolLabel *m_cardLabel = nullptr;
    QLabel *m_cardExpiry = nullptr;
    QLabel *m_noCard = nullptr;
    QPushButton *m_replaceCard = nullptr;
    QPushButton *m_removeCard = nullptr;
    QPushButton *m_addCard = nullptr;
    QLabel *m_cardProblem = nullptr;

    // Automatic top-up.
    QCheckBox *m_autoToggle = nullptr;
    QComboBox *m_autoBundle = nullptr;
    QLabel *m_autoProblem = nullptr;

    // Account page.
    QPushButton *m_openAccount = nullptr;
    ActivitySpinner *m_openingSpinner = nullptr;

    // History.
    QLabel *m_meetingsNote = nullptr;
    // Meetings by their start, payments by their id (a repeat of either is a row of its own).
    KeyedRows<RowKey, MeetingRow> m_meetingRows;
    KeyedRows<RowKey, ChargeRow> m_chargeRows;
};
