#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QWindow>

#include <optional>

#include <xcb/xcb.h>

// What an X11 window manager draws around the application's top-level windows: the extents it
// announces on each window (_NET_FRAME_EXTENTS), which it can be asked for before the window is
// mapped (_NET_REQUEST_FRAME_EXTENTS). Qt learns them only from a move or resize, which a window
// manager that keeps the client where it asked to be never sends.
class FrameExtents final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The one watch of the application's X11 display; null on any other platform.
    static FrameExtents *x11();

    // A window manager runs (it names its check window on the root, and that window is there).
    bool windowManagerRuns() const;
    // The extents set on the window, in the window's device-independent pixels; none until the
    // window manager set them.
    std::optional<QMargins> read(const QWindow *window) const;
    // Asks the window manager to set them on a window it has not framed yet.
    void request(const QWindow *window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // The window manager set or changed the extents of the native window.
    void changed(WId window);

private:
    explicit FrameExtents(xcb_connection_t *connection);
    xcb_atom_t atom(const char *name) const;
    // The window a root property names, if any.
    xcb_window_t windowNamed(xcb_window_t holder, xcb_atom_t property) const;

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    xcb_atom_t m_request = XCB_ATOM_NONE;
    xcb_atom_t m_supportingCheck = XCB_ATOM_NONE;
};
