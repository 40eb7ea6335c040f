#pragma once

#include "base/Clock.h"
#include "hub/AccountRecords.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/KeyedRows.h"

#include <QPixmap>
#include <QTimer>

#include <optional>

class AppModel;
class CountdownNote;
class DeviceRow;
class HubAccount;
class QLabel;
class QPushButton;
class QueuedRefresh;
class ViewOperation;

// "Devices": the computers connected to the congregation, this one marked; any other can be
// revoked after a confirmation. "Add device" asks the hub for a one-time pairing code that another
// computer types in to join; it is shown large with what is left of its lifetime. The code is
// never written anywhere and is gone with the section.
class DevicesSection final : public FormSection {
    Q_OBJECT
public:
    DevicesSection(AppModel *model, QWidget *parent = nullptr);

    // The grey line under a computer's name: its version and when it was last seen (or added).
    static QString detail(const Hub::Device &device, const QDateTime &now);

    // Asks the hub for a pairing code; a refusal keeps the code shown before.
    void addDevice();
    // Revokes the computer with this id (captured when its "Revoke…" was pressed).
    void revoke(qint64 id);
    // Asks to revoke `device`, with a confirmation.
    void confirmRevoke(const Hub::Device &device);

    // A code or a revocation waits for the hub: one at a time, the spinner turning meanwhile. How
    // it ended shows on the problem line.
    bool busy() const;
    // The pane's problem line.
    void setProblemLabel(QLabel *label);
    const std::optional<QString> &code() const { return m_pairingCode; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    // The rows of the account's computers (made a batch a turn), the countdown and the buttons.
    void showRows();
    void showCountdown();
    DeviceRow *makeRow(qint64 id);

    HubAccount *m_account;
    QueuedRefresh *m_refresh;
    QWidget *m_countdown;
    QLabel *m_code;
    CountdownNote *m_note;
    QLabel *m_expired;
    QPushButton *m_add;
    QWidget *m_spinner;
    QWidget *m_buttons;
    QTimer m_tick;
    QPixmap m_rowIcon;
    KeyedRows<qint64, DeviceRow> m_rows;
    std::optional<QString> m_pairingCode;
    Clock::Steady::time_point m_expires;
    ViewOperation *m_request;
};
