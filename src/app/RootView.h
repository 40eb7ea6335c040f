#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class DownloadBar;
class QStackedLayout;
class QVBoxLayout;
class QueuedRefresh;

// The main window's content: the console once set-up is done, otherwise the download strip
// above the first-run flow. Each time set-up mode is entered (at start, after a sign-out) the
// flow is built afresh, and it is dropped once set-up is done. It tells the model whether the
// window can be seen.
class RootView final : public QWidget {
    Q_OBJECT
public:
    explicit RootView(AppModel &model, QWidget *parent = nullptr);

    // The console starts as MainView; the root takes ownership and deletes the one replaced.
    void setConsole(QWidget *view);
    QWidget *console() const { return m_console; }
    // The first-run flow while set-up mode lasts, else none.
    QWidget *firstRun() const { return m_firstRun; }
    // True while the console is shown, false while the first-run flow is.
    bool showsConsole() const;

private:
    void refresh();
    // After a sign-out the flow starts again from its first step.
    void restartFirstRun();

    AppModel &m_model;
    QueuedRefresh *m_refresh;
    QStackedLayout *m_stack;
    QWidget *m_firstRunPage;
    QVBoxLayout *m_firstRunLayout;
    DownloadBar *m_downloads;
    QPointer<QWidget> m_console;
    QPointer<QWidget> m_firstRun;
};
