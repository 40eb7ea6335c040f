#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalSocket;

// One console per user: the first launch holds a lock in the support folder and listens on a
// local socket; a later launch asks it to bring its main window forward and then leaves.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First, // this process is the console; activationRequested() tells of later launches
        HandedOver, // a running console was asked to come forward: exit
        Failed, // neither: errorString() says why
    };

    explicit SingleInstance(const QString &supportFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most a few seconds (while a running console is busy starting up).
    Claim claim();
    QString errorString() const { return m_error; }

    // The local socket's name: a path in the user's runtime folder, told apart by user and support folder.
    static QString serverName(const QString &supportFolder);

Q_SIGNALS:
    void activationRequested();

private:
    bool askRunningInstance();
    void listen();
    void readRequest(QLocalSocket *socket);

    QString m_folder;
    QLockFile m_lock;
    QLocalServer m_server;
    QString m_error;
};
