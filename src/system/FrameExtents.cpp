/*
 * Asks the X server for the frame margins of the application's windows and signals when they
 * change. x11() creates the one watch and installs it as a native event filter. After request(),
 * the window manager's answer arrives as a property change, which nativeEventFilter() turns into
 * changed(), and read() then fetches the values. Each property read waits for the server's reply.
 */
#include "system/FrameExtents.h"

#include <QGuiApplication>
#include <QPointer>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// XCB allocates replies with malloc and leaves them to the caller, so they need free(), not
// delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;
}

FrameExtents *FrameExtents::x11()
{
    // The watch is a child of qGuiApp and dies with it. QPointer then turns null, so no dangling
    // pointer is returned.
    static QPointer<FrameExtents> watch;
    if (watch)
        return watch;
    auto *native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native || !native->connection())
        return nullptr;
    watch = new FrameExtents(native->connection());
    qGuiApp->installNativeEventFilter(watch);
    return watch;
}

FrameExtents::FrameExtents(xcb_connection_t *connection)
    : QObject(qGuiApp)
    , m_connection(connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Without a screen the root stays XCB_WINDOW_NONE, which windowManagerRuns() and request()
    // test for.
    if (screens.rem)
        m_root = screens.data->root;
    m_extents = atom("_NET_FRAME_EXTENTS");
    m_request = atom("_NET_REQUEST_FRAME_EXTENTS");
    m_supportingCheck = atom("_NET_SUPPORTING_WM_CHECK");
}

xcb_atom_t FrameExtents::atom(const char *name) const
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t FrameExtents::windowNamed(xcb_window_t holder, xcb_atom_t property) const
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, holder, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A property that is not set has format 0, and the length test keeps the read below inside the
    // reply.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

bool FrameExtents::windowManagerRuns() const
{
    if (m_root == XCB_WINDOW_NONE)
        return false;
    // A window manager that ended may leave its root property behind, but not its window.
    const xcb_window_t check = windowNamed(m_root, m_supportingCheck);
    // The check window must name itself, so a leftover ID that now belongs to some other window
    // does not pass.
    return check != XCB_WINDOW_NONE && windowNamed(check, m_supportingCheck) == check;
}

std::optional<QMargins> FrameExtents::read(const QWindow *window) const
{
    // The handle is tested first because winId() would create a native window that does not exist
    // yet.
    if (!window || !window->handle())
        return std::nullopt;
    // Left, right, top, bottom.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, xcb_window_t(window->winId()), m_extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < int(4 * sizeof(uint32_t)))
        return std::nullopt;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const qreal ratio = window->devicePixelRatio();
    // Rounds up so that the margin is never too small: 37 pixels at a ratio of 1.5 give 25.
    const auto logical = [ratio](uint32_t pixels) { return int(std::ceil(pixels / ratio)); };
    // QMargins takes left, top, right, bottom, hence the swapped middle indexes.
    return QMargins(logical(values[0]), logical(values[2]), logical(values[1]), logical(values[3]));
}

void FrameExtents::request(const QWindow *window)
{
    if (!window || !window->handle() || m_root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = m_request;
    // Sent to the root with the masks a window manager listens on. No reply is awaited, so without
    // the flush the message could stay in the buffer.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
}

bool FrameExtents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events made by a client's send request, so it is masked off.
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->atom == m_extents)
            Q_EMIT changed(WId(property->window));
    }
    // Qt handles the event as well.
    return false;
}
