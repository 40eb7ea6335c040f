#include "app/shell/TerminationSignals.h"

#include "app/shell/ChildEngine.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Sent to the watchdog instead of a signal's number: stand down.
constexpr unsigned char standDown = 0;

// [0] is written by the handler, [1] is read on the main thread.
int signalSockets[2] = {-1, -1};
// Written by the handler too when a watchdog runs; -1 otherwise.
std::atomic<int> watchdogSocket{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing else is safe here; a full buffer drops the byte, which still leaves others to read.
    [[maybe_unused]] ssize_t written = ::write(signalSockets[0], &byte, 1);
    const int watchdog = watchdogSocket.load();
    if (watchdog >= 0)
        written = ::write(watchdog, &byte, 1);
    errno = savedErrno;
}

// Waits up to the time for a byte on the socket; -1 when none came.
int readByte(int socket, int milliseconds)
{
    pollfd wait{socket, POLLIN, 0};
    if (::poll(&wait, 1, milliseconds) <= 0)
        return -1;
    unsigned char byte;
    return ::read(socket, &byte, 1) == 1 ? byte : -1;
}
}

class TerminationSignals::Watchdog {
public:
    Watchdog(const QString &enginePidFile, std::chrono::milliseconds grace)
        : m_pidFile(QFile::encodeName(enginePidFile))
        , m_grace(grace)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_sockets) != 0) {
            qWarning("Cannot watch the quit: %s", strerror(errno));
            m_sockets[0] = m_sockets[1] = -1;
            return;
        }
        m_thread = std::thread([this] { watch(); });
        watchdogSocket.store(m_sockets[0]);
    }

    ~Watchdog()
    {
        watchdogSocket.store(-1);
        if (m_thread.joinable()) {
            standBy();
            m_thread.join();
        }
        for (int socket : m_sockets) {
            if (socket >= 0)
                ::close(socket);
        }
    }

    void standBy() { [[maybe_unused]] const ssize_t written = ::write(m_sockets[0], &standDown, 1); }

private:
    void watch()
    {
        int signalNumber;
        do {
            signalNumber = readByte(m_sockets[1], -1);
            if (signalNumber == standDown)
                return;
        } while (signalNumber < 0);
        // Further signals during the grace period change nothing; only standing down does.
        const auto deadline = std::chrono::steady_clock::now() + m_grace;
        for (auto left = m_grace; left.count() > 0;
             left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())) {
            if (readByte(m_sockets[1], int(left.count()) + 1) == standDown)
                return;
        }
        ChildEngine::end(m_pidFile.constData());
        ::_exit(128 + signalNumber);
    }

    const QByteArray m_pidFile;
    const std::chrono::milliseconds m_grace;
    int m_sockets[2] = {-1, -1}; // [0] written by the handler and by standBy(), [1] read by the thread
    std::thread m_thread;
};

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT_X(signalSockets[0] < 0, "TerminationSignals", "only one per process");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        qWarning("Cannot watch for termination signals: %s", strerror(errno));
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &action, &m_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    m_watchdog.reset();
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &m_previous[i], nullptr);
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void TerminationSignals::watchQuit(const QString &enginePidFile, std::chrono::milliseconds grace)
{
    if (m_notifier && !m_watchdog)
        m_watchdog = std::make_unique<Watchdog>(enginePidFile, grace);
}

void TerminationSignals::quitFinished()
{
    if (m_watchdog)
        m_watchdog->standBy();
}

void TerminationSignals::readSignals()
{
    unsigned char byte;
    while (::read(signalSockets[1], &byte, 1) == 1)
        Q_EMIT terminationRequested(byte);
}
