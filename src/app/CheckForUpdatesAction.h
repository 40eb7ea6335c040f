#pragma once

#include <QAction>
#include <QPointer>

class Updater;

// "Check for Updates…": a check the user starts, enabled only while the updater can check.
// Disabled until the updater exists (it is created once the model has launched).
class CheckForUpdatesAction final : public QAction {
    Q_OBJECT
public:
    explicit CheckForUpdatesAction(QObject *parent = nullptr);

    void setUpdater(Updater *updater);

private:
    QPointer<Updater> m_updater;
};
