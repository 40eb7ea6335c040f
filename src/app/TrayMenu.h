#pragma once

#include <QMenu>
#include <QString>

class AppModel;
class QueuedRefresh;

// The tray icon's menu: once set-up is done, the status line and Start or Stop above a divider,
// then always "Open Vorlune", "Check for Updates…" and "Quit Vorlune". Its items are kept and
// their texts and states refreshed from the model, never rebuilt.
class TrayMenu final : public QMenu {
    Q_OBJECT
public:
    // checkForUpdates and quit are shared with the main window's menu.
    TrayMenu(AppModel &model, QAction *checkForUpdates, QAction *quit, QWidget *parent = nullptr);

    // "Translating · 1 listener" (the model's listener count) while a meeting runs, else "Not translating".
    static QString statusLine(bool meetingRunning, qint64 listeners);

    QAction *statusAction() const { return m_status; }
    QAction *startStopAction() const { return m_startStop; }
    QAction *openAction() const { return m_open; }

Q_SIGNALS:
    void openRequested();

private:
    void refresh();
    void startOrStop();

    AppModel &m_model;
    QueuedRefresh *m_refresh;
    QAction *m_status;
    QAction *m_startStop;
    QAction *m_divider;
    QAction *m_open;
};
