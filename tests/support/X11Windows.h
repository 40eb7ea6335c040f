#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

// The windows of an X display as the X server and its window manager see them, on a connection
// of the test's own: where the window manager put a client's frame, the properties it set, and
// the input a person gives (a drag of a title bar, a key) through the XTEST extension.
class X11Windows {
public:
    explicit X11Windows(const QString &display);
    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;
    ~X11Windows();

    bool connected() const;
    bool windowManagerRuns() const;

    // The frame the window manager put around the client, on the root window; the client's own
    // geometry when it is not framed (not reparented).
    QRect frame(xcb_window_t client) const;
    // The client's own geometry, on the root window.
    QRect client(xcb_window_t window) const;
    // The window manager's frame extents on the client (left, top, right, bottom), if set.
    bool hasFrameExtents(xcb_window_t client) const;
    // The names of the atoms a property lists (_NET_WM_ALLOWED_ACTIONS, _NET_WM_WINDOW_TYPE).
    QStringList atomNames(xcb_window_t window, const char *property) const;
    // A text property (_NET_STARTUP_ID), empty when absent.
    QByteArray text(xcb_window_t window, const char *property) const;
    // The images of _NET_WM_ICON.
    QList<QImage> icons(xcb_window_t window) const;
    // The window the root names as active.
    xcb_window_t activeWindow() const;

    // Returns once the window manager has handled every request the server had received when it
    // was called: it answers a question asked after them (_NET_REQUEST_FRAME_EXTENTS).
    bool windowManagerCaughtUp();

    // A person drags with the first mouse button from one point of the screen to another.
    bool drag(QPoint from, QPoint to);
    // A person presses keys, as xdotool names them ("Escape", "ctrl+comma").
    bool key(const QString &keys);
    // The window manager is asked to close the window, as its close button does.
    void close(xcb_window_t window);

    // The startup-notification messages (_NET_STARTUP_INFO) sent to the root since the last call.
    QStringList startupMessages();

private:
    xcb_atom_t atom(const char *name) const;
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_probe = XCB_WINDOW_NONE;
    QString m_display;
    QByteArray m_startupMessage;
    QStringList m_startupMessages;
    bool m_probeAnswered = false;
};
