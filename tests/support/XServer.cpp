/*
 * Starts Xvfb as a child process, reads its display number from standard output and ends it again
 * from end() or the destructor. start() reports trouble as text, and display() is filled only when
 * it succeeds.
 */
#include "XServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

XServer::~XServer()
{
    if (m_server.state() != QProcess::NotRunning)
        end();
}

QString XServer::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return QStringLiteral("Xvfb is missing (Debian package xvfb)");
    m_server.setProgram(program);
    // It writes the display's number to the descriptor once it accepts connections.
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height())});
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start();
    if (!m_server.waitForStarted())
        return QStringLiteral("Xvfb did not start: ") + m_server.errorString();
    const QDeadlineTimer deadline(60000);
    // Waits for a whole line, so that the "1" of "12" is not taken as the number. An early exit of
    // Xvfb ends the loop, and the lower bound keeps the timeout from being negative, which would
    // mean no limit.
    while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb told no display number");
    // "99" becomes ":99".
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    return {};
}

void XServer::end()
{
    m_server.terminate();
    if (!m_server.waitForFinished(60000)) {
        m_server.kill();
        m_server.waitForFinished(60000);
    }
}
