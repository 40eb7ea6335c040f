#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <csignal>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that created this object
// (the main thread), so the application can end in order instead of dying mid-meeting.
// One per process; the previous handlers come back when it is destroyed.
//
// With watchQuit(), a quit asked by a signal also ends when the main thread is stuck and never
// gets to it: a watchdog thread, woken by the signal itself, waits the grace period and then, if
// quitFinished() has not been called, sends the engine SIGTERM, SIGKILL after two seconds if it
// still runs, and ends the process with the exit status 128 + the signal's number. The engine is
// the process named in the pid file, and only when it is a child of this process; nothing else is
// ended or removed.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Starts the watchdog (once). The grace period leaves the orderly quit time to stop the engine.
    void watchQuit(const QString &enginePidFile, std::chrono::milliseconds grace = std::chrono::seconds(7));
    // The orderly quit has stopped the engine: the watchdog stands down.
    void quitFinished();

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    class Watchdog;

    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[3];
    std::unique_ptr<Watchdog> m_watchdog;
};
