#pragma once

#include <QObject>

class Updater;

// What kind of update check the backend wants to run.
enum class UpdateCheck {
    UserStarted, // "Check for Updates…"
    Background, // a scheduled check
    InformationProbe, // a silent look at the feed
};

// The machinery that finds, downloads and installs updates. It asks the updater
// which channels this installation accepts and whether a check may run now.
class UpdateBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start(const Updater &updater) = 0;
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for; the backend shows its own progress and result.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
};
