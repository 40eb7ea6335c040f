/*
 * Reads the wanted desktop from an environment variable, runs it as child processes and points the
 * test program's own environment at it. fromEnvironment() only parses; nothing runs until start(),
 * which picks the branch for the kind. Both branches find the program, launch it and poll until it
 * is usable, returning an empty string or the reason it failed. m_windowManager holds openbox in
 * one branch and weston itself in the other, so the destructor stops either the same way.
 */
#include "DesktopSession.h"

#include "WestonScene.h"
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr int startDeadlineMs = 60000;

// Waits until `ready` holds, the process runs and the deadline is not past.
template <typename Ready>
bool waitFor(const QProcess &process, Ready ready)
{
    const QDeadlineTimer deadline(startDeadlineMs);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        if (ready())
            return true;
        // A plain sleep between tries, at most about 50 a second, needs no event loop.
        QThread::msleep(20);
    }
    return false;
}
}

DesktopSession::DesktopSession(Kind kind, QSize screen)
    : m_kind(kind)
    , m_screen(screen)
{
}

DesktopSession::~DesktopSession()
{
    // This runs before the members are destroyed, so openbox ends while its X server is still
    // there. The second wait collects a killed process before QProcess itself goes.
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(startDeadlineMs))
            m_windowManager.kill();
        m_windowManager.waitForFinished(startDeadlineMs);
    }
}

std::unique_ptr<DesktopSession> DesktopSession::fromEnvironment(QString *error)
{
    static const QRegularExpression form(QStringLiteral("^(x11|wayland):(\\d+)x(\\d+)$"));
    const QString asked = qEnvironmentVariable("VORLUNE_TEST_DESKTOP");
    const QRegularExpressionMatch match = form.match(asked);
    // "x11:1280x800" captures "x11", "1280" and "800"; "x11:1280" does not match, and neither does
    // the empty string an unset variable gives.
    if (!match.hasMatch()) {
        *error = QStringLiteral("VORLUNE_TEST_DESKTOP is \"%1\", not like \"x11:1280x800\"").arg(asked);
        return nullptr;
    }
    const Kind kind = match.captured(1) == QLatin1String("x11") ? Kind::X11 : Kind::Wayland;
    return std::make_unique<DesktopSession>(kind, QSize(match.captured(2).toInt(), match.captured(3).toInt()));
}

QString DesktopSession::name() const
{
    return QStringLiteral("%1 %2x%3")
        .arg(m_kind == Kind::X11 ? QStringLiteral("x11") : QStringLiteral("wayland"))
        .arg(m_screen.width())
        .arg(m_screen.height());
}

QString DesktopSession::start()
{
    return m_kind == Kind::X11 ? startX11() : startWayland();
}

QString DesktopSession::startX11()
{
    m_xServer = std::make_unique<XServer>(m_screen);
    if (const QString failed = m_xServer->start(); !failed.isEmpty())
        return failed;
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        return QStringLiteral("openbox is missing (Debian package openbox)");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only openbox gets this DISPLAY for now; the test program's own is set once the window
    // manager is in charge.
    environment.insert(QStringLiteral("DISPLAY"), m_xServer->display());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProgram(openbox);
    m_windowManager.setArguments({QStringLiteral("--sm-disable")});
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start();
    if (!m_windowManager.waitForStarted())
        return QStringLiteral("openbox did not start: ") + m_windowManager.errorString();
    X11Windows display(m_xServer->display());
    // A started process does not yet manage windows, and a window opened before it does would have
    // no frame.
    if (!waitFor(m_windowManager, [&display] { return display.windowManagerRuns(); }))
        return QStringLiteral("openbox did not take the screen");
    qputenv("DISPLAY", m_xServer->display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return {};
}

QString DesktopSession::startWayland()
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        return QStringLiteral("weston is missing (Debian package weston)");
    // A socket in the program's own runtime folder.
    m_waylandDisplay = QStringLiteral("wayland-vorlune-test");
    m_windowManager.setProgram(weston);
    m_windowManager.setArguments({QStringLiteral("--backend=headless-backend.so"),
                                  QStringLiteral("--socket=") + m_waylandDisplay,
                                  QStringLiteral("--width=%1").arg(m_screen.width()),
                                  QStringLiteral("--height=%1").arg(m_screen.height()), QStringLiteral("--idle-time=0"),
                                  // The scene graph that tells where it put each window.
                                  QStringLiteral("--debug")});
    // Merged, weston's standard error follows its standard output into the null device, while
    // openbox's errors are passed on to the test's.
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start();
    if (!m_windowManager.waitForStarted())
        return QStringLiteral("weston did not start: ") + m_windowManager.errorString();
    // Set before the readiness check, unlike in startX11(): WestonScene is given no socket name,
    // whereas X11Windows is handed its display.
    qputenv("WAYLAND_DISPLAY", m_waylandDisplay.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "wayland");
    // Ready once its shell shows the panel.
    WestonScene scene;
    // Each try reads the scene anew, and the panel is asked for only after a read that succeeded.
    if (!waitFor(m_windowManager, [&scene] { return scene.read() && scene.panel().isValid(); }))
        return QStringLiteral("weston showed no panel");
    return {};
}
