#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Folds a burst of change signals into one call: schedule() marks the view dirty and posts a
// single queued refresh; further calls before it runs add nothing. The refresh never runs after
// its owner (the QObject parent) is gone.
class QueuedRefresh final : public QObject {
    Q_OBJECT
public:
    QueuedRefresh(std::function<void()> refresh, QObject *owner);

    // For a view shown and hidden only from outside (a settings pane, its window): a refresh
    // asked for while it is hidden waits and runs once when the view is shown again, so a
    // closed window does no work. Not for a view whose own refresh decides whether it shows.
    static QueuedRefresh *whileShown(std::function<void()> refresh, QWidget *view);

    void schedule();
    bool pending() const { return m_pending || m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run();

    std::function<void()> m_refresh;
    QWidget *m_view = nullptr;
    bool m_pending = false;
    bool m_held = false;
};
