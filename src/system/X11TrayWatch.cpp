/*
 * Watches an X11 tray over its own xcb connection. The constructor interns the atoms, selects
 * events on the root window, looks up the current owner and then hooks the socket into the event
 * loop. From there readEvents() drains the queue and calls followOwner() or readForeground(),
 * which refresh the cached window and colour and return whether they changed, so one changed()
 * covers a whole batch. An early return from the constructor leaves no owner and no notifier,
 * which reads as no tray.
 */
#include "system/X11TrayWatch.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Replies, errors and events from xcb are allocated with malloc, so they must be released with
// free() and not with delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;
}

X11TrayWatch::X11TrayWatch(QObject *parent)
    : QObject(parent)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() does not return null on failure; the failed connection is kept, because it too
    // has to be handed to xcb_disconnect(), as the destructor does.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the display's default screen: for screen 1 it advances once. If the list runs out
    // first, rem is 0 and the watch gives up.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    // The selection is named per screen: screen 0 gives _NET_SYSTEM_TRAY_S0.
    m_selection = atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber)).constData());
    m_manager = atom("MANAGER");
    m_colors = atom("_NET_SYSTEM_TRAY_COLORS");
    // A new tray announces itself with a MANAGER message to the root window's structure listeners.
    const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, screens.data->root, XCB_CW_EVENT_MASK, &rootEvents);
    followOwner();
    m_events = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_events, &QSocketNotifier::activated, this, &X11TrayWatch::readEvents);
    readEvents();
}

X11TrayWatch::~X11TrayWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Waits for the server's answer. The 0 lets the server create a missing atom, so a name no tray
// has used yet still gets a value to compare with.
xcb_atom_t X11TrayWatch::atom(const char *name) const
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool X11TrayWatch::followOwner()
{
    const xcb_window_t before = m_owner;
    m_owner = XCB_WINDOW_NONE;
    // The server drops a destroyed window's selection, so the owner settles; a few rounds suffice.
    for (int round = 0; round < 8; ++round) {
        const Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        if (owner == XCB_WINDOW_NONE)
            break;
        // Its window's destruction ends this tray; its colours may change. Gone already, the owner
        // is read anew.
        const uint32_t ownerEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The checked request waits for the server's verdict. An error means no events were
        // selected on that window, so the loop asks for the owner again.
        const Reply<xcb_generic_error_t> error(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, owner, XCB_CW_EVENT_MASK, &ownerEvents)));
        if (!error) {
            m_owner = owner;
            break;
        }
    }
    // Read before the comparison and kept in a variable: inside the || it would be skipped
    // whenever the owner had changed, leaving the old tray's colour.
    const bool recoloured = readForeground();
    return m_owner != before || recoloured;
}

bool X11TrayWatch::readForeground()
{
    std::optional<QColor> foreground;
    if (m_owner != XCB_WINDOW_NONE) {
        // Twelve cardinals: the normal, error, warning and success colours as 16-bit red, green, blue.
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_owner, m_colors, XCB_ATOM_CARDINAL, 0, 12), nullptr));
        // The length is in bytes, so three 32-bit values need 12. Only the first three, the normal
        // colour, are used, and a shorter property gives no colour.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= int(3 * sizeof(uint32_t))) {
            const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
            foreground = QColor::fromRgba64(quint16(values[0]), quint16(values[1]), quint16(values[2]));
        }
    }
    // Two empty optionals compare equal, so having no colour before and after is no change.
    if (foreground == m_foreground)
        return false;
    m_foreground = foreground;
    return true;
}

void X11TrayWatch::readEvents()
{
    bool changedNow = false;
    // Replies read above may have queued events without waking the notifier: read until none is left.
    while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
        // Frees the event at the end of each turn; the typed pointers below only borrow it.
        const Reply<xcb_generic_event_t> event(raw);
        // The top bit marks an event sent by another client. Masking it turns 161 into 33,
        // XCB_CLIENT_MESSAGE, so sent and server-made events meet the same cases.
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(raw);
            // The second data word names the selection that was taken, which sorts out other
            // managers and other screens. followOwner() stands left of the || so that it runs even
            // when changedNow is already true.
            if (message->type == m_manager && message->format == 32 && message->data.data32[1] == m_selection)
                changedNow = followOwner() || changedNow;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(raw);
            if (property->window == m_owner && property->atom == m_colors)
                changedNow = readForeground() || changedNow;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            // Another tray may already hold the selection, so the owner is looked up again and not
            // simply cleared.
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(raw)->window == m_owner)
                changedNow = followOwner() || changedNow;
            break;
        default:
            break;
        }
    }
    // A closed socket stays readable, so a notifier left enabled would keep firing.
    if (xcb_connection_has_error(m_connection)) {
        // The display is gone: nothing more will come.
        m_events->setEnabled(false);
        if (m_owner != XCB_WINDOW_NONE) {
            m_owner = XCB_WINDOW_NONE;
            m_foreground.reset();
            changedNow = true;
        }
    }
    if (changedNow)
        Q_EMIT changed();
}
