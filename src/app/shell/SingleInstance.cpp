#include "app/shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {
const QByteArray activateRequest = "activate\n";
constexpr int claimTimeoutMs = 3000;
constexpr int connectTimeoutMs = 500;
}

SingleInstance::SingleInstance(const QString &supportFolder, QObject *parent)
    : QObject(parent)
    , m_folder(supportFolder)
    , m_lock(supportFolder + QStringLiteral("/instance.lock"))
{
    // Only a dead owner makes the lock stale; a console may run for weeks.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &supportFolder)
{
    const QByteArray identity = QByteArray::number(::getuid()) + '\n' + QDir(supportFolder).absolutePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/vorlune-")
        + QString::fromLatin1(digest);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("Cannot create the folder %1.").arg(m_folder);
        return Claim::Failed;
    }
    // The running console may hold the lock but not listen yet (it is starting up, or its
    // main thread is busy for a moment), so keep trying both ways for a while.
    const QDeadlineTimer deadline(claimTimeoutMs);
    do {
        if (m_lock.tryLock(0)) {
            listen();
            return Claim::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("Cannot lock %1.").arg(m_lock.fileName());
            return Claim::Failed;
        }
        if (askRunningInstance())
            return Claim::HandedOver;
        // Nobody answers: the lock is left over unless its owner still holds it (the lock
        // is also an advisory file lock, which only a live owner keeps).
        if (m_lock.removeStaleLockFile() && m_lock.tryLock(0)) {
            listen();
            return Claim::First;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    m_error = QStringLiteral("Vorlune is already running but does not answer.");
    return Claim::Failed;
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(activateRequest);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::listen()
{
    const QString name = serverName(m_folder);
    // We hold the lock, so a socket file under this name was left by a console that ended.
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name))
        qWarning("Later launches cannot reach this console: %s", qPrintable(m_server.errorString()));
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > activateRequest.size())
            socket->abort();
        return;
    }
    if (socket->readLine() == activateRequest)
        Q_EMIT activationRequested();
    socket->disconnectFromServer();
}
