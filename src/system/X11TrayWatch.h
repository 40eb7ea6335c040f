#pragma once

#include <QColor>
#include <QObject>

#include <optional>

#include <xcb/xcb.h>

class QSocketNotifier;

// Follows the owner of the X11 system tray selection (_NET_SYSTEM_TRAY_S<screen>) on a connection
// of its own to the display: a tray that starts announces itself to the root window, and one that
// ends destroys the window that owned the selection.
class X11TrayWatch final : public QObject {
    Q_OBJECT
public:
    // Connects to $DISPLAY; without a display it reports no tray, ever.
    explicit X11TrayWatch(QObject *parent = nullptr);
    ~X11TrayWatch() override;

    bool trayPresent() const { return m_owner != XCB_WINDOW_NONE; }
    // The colour the tray asks its icons to be drawn in (_NET_SYSTEM_TRAY_COLORS), where it names one.
    std::optional<QColor> foreground() const { return m_foreground; }

Q_SIGNALS:
    // A tray appeared, went or was replaced by another, or its colour changed.
    void changed();

private:
    xcb_atom_t atom(const char *name) const;
    // Reads the selection's owner and asks for its end; true when that differs from before.
    bool followOwner();
    // True when the colour differs from before.
    bool readForeground();
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_events = nullptr;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_atom_t m_colors = XCB_ATOM_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    std::optional<QColor> m_foreground;
};
