#pragma once

#include "system/UpdateBackend.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// The console's side of software updates: whether "Check for Updates…" is possible,
// the user's own check, and the rules the update backend asks about.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)

public:
    // Answers whether a meeting is being translated right now.
    using MeetingRuns = std::function<bool()>;

    // Starts the backend at once; without one, this platform's, which offers no check.
    explicit Updater(MeetingRuns meetingRuns, std::unique_ptr<UpdateBackend> backend = {}, QObject *parent = nullptr);

    bool canCheck() const { return m_canCheck; }
    // "Check for Updates…": a check the user started. Does nothing unless canCheck().
    void checkForUpdates();

    // Channels accepted besides the default one: {"dev"} when the preference VLDevUpdates is set.
    QSet<QString> allowedChannels() const;
    // Throws UpdateRefused for a check the user did not start while a meeting is translated.
    void mayPerform(UpdateCheck check) const;

Q_SIGNALS:
    void canCheckChanged(bool canCheck);

private:
    void setCanCheck(bool canCheck);

    MeetingRuns m_meetingRuns;
    UpdateBackend *m_backend;
    bool m_canCheck = false;
};
