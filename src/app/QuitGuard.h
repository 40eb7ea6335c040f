#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

// Quitting while a meeting is translated asks first: the alert offers "Keep Translating" (the
// default, also Return and Escape) and "Stop and Quit". Without a meeting the quit goes ahead at
// once. The alert is a sheet inside the main window, which comes forward for it when it is closed
// or minimised (the quit may come from the tray): a window of its own would be one the window
// manager offers to minimise, which took the main window along and left nothing on screen.
class QuitGuard final : public QObject {
    Q_OBJECT
public:
    // meetingRuns answers whether a meeting is being translated right now.
    explicit QuitGuard(std::function<bool()> meetingRuns, QObject *parent = nullptr);
    ~QuitGuard() override;

    // Quits (quitConfirmed) or opens the alert; an alert already open is brought forward.
    void requestQuit();
    // The window the alert is shown in; without one it is a dialog of its own.
    void setWindow(QWidget *window);
    // The open alert, if any.
    QMessageBox *alert() const { return m_alert; }

Q_SIGNALS:
    void quitConfirmed();

private:
    void openAlert();
    void bringForward();

    std::function<bool()> m_meetingRuns;
    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_alert;
};
