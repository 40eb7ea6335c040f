#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

// A private X server (Xvfb) on a display number it chooses itself among the free ones, for as long
// as the object lives.
class XServer {
public:
    // One screen of that size.
    explicit XServer(QSize screen = QSize(1280, 900))
        : m_screen(screen)
    {
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    ~XServer();

    // Empty when it is ready; else why not.
    QString start();
    // ":<number>" once started.
    const QString &display() const { return m_display; }
    // SIGTERM: the server closes its connections and removes its lock and socket files.
    void end();

private:
    QSize m_screen;
    QProcess m_server;
    QString m_display;
};
