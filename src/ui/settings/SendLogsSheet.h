#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class AppModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// Sends the last seven days of diagnostic logs to support with an optional note, and shows the
// reference number support will ask for. Opened window-modal with open(); each opening is a new
// sheet. Closing it while an upload runs leaves the upload running; its outcome is then not shown.
class SendLogsSheet : public QDialog {
    Q_OBJECT
public:
    explicit SendLogsSheet(AppModel *model, QWidget *parent = nullptr);

    // Uploads the logs with the note; records the reference or the error's text.
    QCoro::Task<> send();
    bool busy() const { return m_busy; }
    std::optional<qint64> reference() const { return m_reference; }

private:
    void refresh();
    void fitNote();

    AppModel *m_model;
    QStackedWidget *m_pages;
    QPlainTextEdit *m_note;
    QLabel *m_error;
    QPushButton *m_send;
    QLabel *m_sent;
    QPushButton *m_done;
    bool m_busy = false;
    std::optional<qint64> m_reference;
    std::optional<QString> m_errorText;
};
