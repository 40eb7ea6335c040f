#pragma once

#include <QObject>

#include <functional>

// Folds a burst of change signals into one call: schedule() marks the view dirty and posts a
// single queued refresh; further calls before it runs add nothing. The refresh never runs after
// its owner (the QObject parent) is gone.
class QueuedRefresh final : public QObject {
    Q_OBJECT
public:
    QueuedRefresh(std::function<void()> refresh, QObject *owner);

    void schedule();
    bool pending() const { return m_pending; }

private:
    std::function<void()> m_refresh;
    bool m_pending = false;
};
