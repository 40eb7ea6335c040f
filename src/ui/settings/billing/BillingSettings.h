#pragma once

#include "core/HubAttempt.h"
#include "hub/BillingRecords.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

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
class QVBoxLayout;
class QueuedRefresh;
class SymbolLabel;

// The billing tab of the settings window: the congregation's credit, buying bundles of hours by
// one click on the saved card or on the payment page in the browser, the payment watch that
// shows the new credit once the hub reports it, the saved card, automatic top-up, the account
// page, and the meeting and payment history. Pages open in the system browser.
class BillingSettings : public QWidget {
    Q_OBJECT
public:
    explicit BillingSettings(AppModel *model, QWidget *parent = nullptr);

    // Re-reads billing and the history; runs each time the pane comes into view, and when this
    // computer joins a congregation while it is in view.
    QCoro::Task<> load();
    // Buys the bundle of `usd` dollars, by one click when the saved card can be charged, else on
    // the payment page, and shows how it went.
    QCoro::Task<> buy(int usd);
    // Re-reads billing after 2, 3, 5, 5, 10, 15, 20, 30 and 30 s until it differs from what it
    // was at the start, then reloads the pane. Replaces a running watch; hiding the pane ends it.
    void watch();
    // Opens the card-setup page and watches for the new card.
    QCoro::Task<> addCard();
    QCoro::Task<> removeCard();
    QCoro::Task<> setAuto(bool enabled, int usd);
    // Opens the congregation's account page, signed in, and watches for what is done there.
    QCoro::Task<> openAccount();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void buildCredit(QVBoxLayout *stack);
    void buildBuy(QVBoxLayout *stack);
    void buildCard(QVBoxLayout *stack);
    void buildAuto(QVBoxLayout *stack);
    void buildManage(QVBoxLayout *stack);
    void buildHistory(QVBoxLayout *stack);

    void refresh();
    void refreshCredit(const std::optional<HubClient::Billing> &billing);
    void refreshBuy(const HubClient::Billing &billing);
    void refreshCard(const HubClient::Billing &billing);
    void refreshAuto(const HubClient::Billing &billing);
    void refreshHistory();

    bool linked() const;
    void billingChanged();
    void linkChanged();
    void bundlePressed(const HubClient::Bundle &bundle);
    void confirmBuy(const HubClient::Bundle &bundle);
    QString confirmTitle(const HubClient::Bundle &bundle) const;
    QString confirmButton(const HubClient::Bundle &bundle) const;
    void closeStaleConfirmation();
    void confirmRemove();
    void autoChosen(bool enabled, int usd);

    QCoro::Task<> runWatch(quint64 generation);
    // A change at the hub under one busy flag, then a fresh billing answer once it is taken.
    QCoro::Task<> changeAndReload(bool BillingSettings::*busy,
                                  std::function<QCoro::Task<std::optional<HubProblem>>(HubAccount *)> change);
    // A failed request's text in the pane's error line; a disconnection shows none.
    void report(const std::optional<HubProblem> &problem);
    void setProblem(const std::optional<QString> &problem, bool unreachable = false);

    AppModel *m_model;
    HubAccount *m_account;
    QueuedRefresh *m_refresh;

    // The pane's own state.
    bool m_linked = false;
    std::optional<QString> m_problem;
    // m_problem is the unreachable-hub line of load(), which goes once billing arrives.
    bool m_problemUnreachable = false;
    std::optional<QString> m_note;
    bool m_saveCard = true;
    bool m_cardBusy = false;
    bool m_opening = false;
    bool m_autoBusy = false;
    // Each watch runs while this still holds the number it started with.
    quint64 m_watchGeneration = 0;
    QPointer<QMessageBox> m_buyDialog;
    // The bundle the open confirmation would buy.
    HubClient::Bundle m_buyBundle;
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
    QList<BundleButton *> m_bundleButtons;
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

    // Automatic top-up.
    QCheckBox *m_autoToggle = nullptr;
    QComboBox *m_autoBundle = nullptr;

    // Account page.
    QPushButton *m_openAccount = nullptr;
    ActivitySpinner *m_openingSpinner = nullptr;

    // History.
    QLabel *m_meetingsNote = nullptr;
    QVBoxLayout *m_meetingRows = nullptr;
    QList<MeetingRow *> m_meetingRowWidgets;
    QVBoxLayout *m_chargeRows = nullptr;
    QList<ChargeRow *> m_chargeRowWidgets;
};
