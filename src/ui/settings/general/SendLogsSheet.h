#pragma once

#include <QDialog>

#include <optional>

class AppModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ViewOperation;

// Sends the last seven days of diagnostic logs to support with an optional note, and shows the
// reference number support will ask for. Opened window-modal with open(); each opening is a new
// sheet. Closing it while an upload runs leaves the upload running; its outcome is then not shown.
class SendLogsSheet : public QDialog {
    Q_OBJECT
public:
    explicit SendLogsSheet(AppModel *model, QWidget *parent = nullptr);

    // Uploads the logs with the note; records the reference or shows the error's text.
    void send();
    bool busy() const;
    std::optional<qint64> reference() const { return m_reference; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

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
    ViewOperation *m_upload;
    std::optional<qint64> m_reference;
};
