#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

// Quitting while a meeting is translated asks first: the alert offers "Keep Translating" (the
// default, also Return, Escape and closing the alert) and "Stop and Quit". Without a meeting the
// quit goes ahead at once.
class QuitGuard final : public QObject {
    Q_OBJECT
public:
    // meetingRuns answers whether a meeting is being translated right now.
    explicit QuitGuard(std::function<bool()> meetingRuns, QObject *parent = nullptr);
    ~QuitGuard() override;

    // Quits (quitConfirmed) or opens the alert; an alert already open is brought forward.
    void requestQuit();
    // The open alert, if any.
    QMessageBox *alert() const { return m_alert; }

Q_SIGNALS:
    void quitConfirmed();

private:
    void openAlert();

    std::function<bool()> m_meetingRuns;
    QPointer<QMessageBox> m_alert;
};
