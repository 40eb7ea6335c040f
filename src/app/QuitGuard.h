#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

// Quitting while a meeting is translated asks first: the alert offers "Keep Translating" (the
// default, also Return, Escape and closing the alert) and "Stop and Quit". Without a meeting the
// quit goes ahead at once. The alert is a dialog of the main window while that window is on
// screen, and a dialog of its own when it is closed or minimised (the quit may come from the tray).
class QuitGuard final : public QObject {
    Q_OBJECT
public:
    // meetingRuns answers whether a meeting is being translated right now.
    explicit QuitGuard(std::function<bool()> meetingRuns, QObject *parent = nullptr);
    ~QuitGuard() override;

    // Quits (quitConfirmed) or opens the alert; an alert already open is brought forward.
    void requestQuit();
    // The window the alert belongs to while it is on screen.
    void setWindow(QWidget *window);
    // The open alert, if any.
    QMessageBox *alert() const { return m_alert; }

Q_SIGNALS:
    void quitConfirmed();

private:
    void openAlert();

    std::function<bool()> m_meetingRuns;
    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_alert;
};
