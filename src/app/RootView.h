#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class DownloadBar;
class QStackedLayout;
class QVBoxLayout;
class QueuedRefresh;

// The main window's content: the console once set-up is done, otherwise the download strip
// above the first-run flow. It tells the model whether the window can be seen, and on first
// showing hands the model the way to open the settings window.
class RootView final : public QWidget {
    Q_OBJECT
public:
    RootView(AppModel &model, std::function<void()> openSettings, QWidget *parent = nullptr);

    // The views shown in each case: the console starts as MainView, the first-run flow as a
    // placeholder naming the view to come.
    // The root takes ownership and deletes the one replaced.
    void setConsole(QWidget *view);
    void setFirstRun(QWidget *view);
    QWidget *console() const { return m_console; }
    QWidget *firstRun() const { return m_firstRun; }
    // True while the console is shown, false while the first-run flow is.
    bool showsConsole() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    AppModel &m_model;
    std::function<void()> m_openSettings;
    QueuedRefresh *m_refresh;
    QStackedLayout *m_stack;
    QWidget *m_firstRunPage;
    QVBoxLayout *m_firstRunLayout;
    DownloadBar *m_downloads;
    QPointer<QWidget> m_console;
    QPointer<QWidget> m_firstRun;
};
