#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class QCheckBox;
class QPushButton;
class QueuedRefresh;
class SendLogsSheet;
class SymbolLabel;

// The general tab: whether the console opens when the user logs in, the consent to share
// diagnostic logs with support, the button that opens the send-logs sheet, the help links, and a
// notice while the test update channel is on.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettings(AppModel *model, QWidget *parent = nullptr);

    void refresh();
    // The send-logs sheet while it is open.
    SendLogsSheet *sendLogsSheet() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setAtLogin(bool on);
    void showAtLogin();
    void openSendLogs();

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QCheckBox *m_atLogin;
    QCheckBox *m_share;
    QPushButton *m_sendLogs;
    SymbolLabel *m_devUpdates;
    QPointer<SendLogsSheet> m_sheet;
};
