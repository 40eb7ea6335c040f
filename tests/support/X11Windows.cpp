/*
 * Watches and drives an X display over an xcb connection of its own. Geometry and properties are
 * read by requests that wait for their reply, while input goes through the xdotool program. Events
 * are taken off the queue in readEvents() alone, which notes the window manager's answer on the
 * probe window and puts startup messages together. windowManagerCaughtUp() and startupMessages()
 * both call it and share what it gathers, and drag() uses the former to pace its steps.
 */
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {
// xcb allocates replies and events with malloc, so they must be given back with free(), not
// delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

constexpr int answerDeadlineMs = 60000;
}

X11Windows::X11Windows(const QString &display)
    : m_display(display)
{
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect() returns an object even when it fails, and that too has to be disconnected,
    // which the destructor does. On these early returns m_root stays XCB_WINDOW_NONE or the
    // connection carries its error, so connected() is false.
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    if (!screens.rem)
        return;
    m_root = screens.data->root;
    // Startup notifications go to the root's property listeners.
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootEvents);
    // A window of its own, never mapped, whose frame extents the window manager is asked for.
    m_probe = xcb_generate_id(m_connection);
    // Without this mask the property the window manager sets on the probe would raise no event
    // here, and windowManagerCaughtUp() would wait in vain.
    const uint32_t probeEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screens.data->root_visual, XCB_CW_EVENT_MASK, &probeEvents);
    xcb_flush(m_connection);
}

X11Windows::~X11Windows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11Windows::connected() const
{
    return m_connection && !xcb_connection_has_error(m_connection) && m_root != XCB_WINDOW_NONE;
}

xcb_atom_t X11Windows::atom(const char *name) const
{
    // The 0 asks the server to create the atom if it does not exist, so XCB_ATOM_NONE means that
    // the request itself failed. Each call is a round trip to the server.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool X11Windows::windowManagerRuns() const
{
    if (!connected())
        return false;
    // Reads the window id held in the property. The length is in bytes, and the id is copied out
    // before the reply is freed.
    const auto named = [this](xcb_window_t holder) {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, holder, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
            return xcb_window_t(XCB_WINDOW_NONE);
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    };
    // The root's property names a window that must name itself in the same property. A value left
    // behind by a window manager that is gone fails the second lookup, as its window no longer
    // exists.
    const xcb_window_t check = named(m_root);
    return check != XCB_WINDOW_NONE && named(check) == check;
}

QRect X11Windows::client(xcb_window_t window) const
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The geometry's own x and y are relative to the parent, which is the frame once the client is
    // reparented. The client's corner is therefore translated to the root: at (5, 30) inside a
    // borderless frame at (100, 100) it gives (105, 130).
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QRect X11Windows::frame(xcb_window_t client) const
{
    // The window manager's frame is the child of the root that holds the client.
    xcb_window_t window = client;
    // Climbs from parent to parent until the next one is the root. An unframed client has the root
    // as its parent at once, so the loop ends with the client itself. A window that vanishes on
    // the way gives an empty rectangle.
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return {};
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            break;
        window = tree->parent;
    }
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!geometry)
        return {};
    const int border = geometry->border_width;
    // X gives the position of the border's outer corner but a size without the border, so the
    // border is added on both sides: 400 wide with a border of 2 becomes 404.
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

bool X11Windows::hasFrameExtents(xcb_window_t client) const
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, client, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four 32-bit values are 16 bytes; a shorter property does not count as set.
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= int(4 * sizeof(uint32_t));
}

QStringList X11Windows::atomNames(xcb_window_t window, const char *property) const
{
    QStringList names;
    // The length is counted in 32-bit units, so up to 64 atoms are read. A property of another
    // type comes back without a value, which leaves the list empty.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(property), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atoms[i]), nullptr));
        // The name in the reply has no terminating zero, hence the explicit length.
        if (name)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

QByteArray X11Windows::text(xcb_window_t window, const char *property) const
{
    // Any type is accepted, so STRING and UTF8_STRING both work as long as the items are 8 bits
    // wide. The 1024 units limit the text to 4096 bytes.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<QImage> X11Windows::icons(xcb_window_t window) const
{
    QList<QImage> images;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1 << 20), nullptr));
    if (!reply || reply->format != 32)
        return images;
    // Width, height, then that many ARGB pixels, for each image.
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const qsizetype count = xcb_get_property_value_length(reply.get()) / qsizetype(sizeof(uint32_t));
    qsizetype at = 0;
    while (at + 2 <= count) {
        const int width = int(values[at]);
        const int height = int(values[at + 1]);
        at += 2;
        // Checked before the image is allocated, with the product widened first so that it cannot
        // overflow an int. Sizes above the int range turn negative and are refused too. With 258
        // values a 16 by 16 image just fits, 2 + 256; one that is cut short ends the list, and the
        // images before it are kept.
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > count)
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        // The property's values and Format_ARGB32 share the same 32-bit pixel layout, so rows are
        // copied without conversion.
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), values + at + qsizetype(y) * width, size_t(width) * 4);
        images.append(image);
        at += qsizetype(width) * height;
    }
    return images;
}

xcb_window_t X11Windows::activeWindow() const
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property has length 0 and reads as no active window.
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

bool X11Windows::windowManagerCaughtUp()
{
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_delete_property(m_connection, m_probe, extents);
    // The deletion's own notice comes before the answer's.
    const Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    readEvents();
    // Cleared only after the queue was drained, so an answer to an earlier question that is
    // already waiting there is not taken for this one.
    m_probeAnswered = false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_probe;
    message.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    // The message goes to the root with the masks a window manager selects there, which is how it
    // receives it; the window field tells it which window is meant.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
    const QDeadlineTimer deadline(answerDeadlineMs);
    // readEvents() does not block, so the queue is polled with short pauses. A broken connection
    // ends the wait early, since no answer could come any more.
    while (!m_probeAnswered && !deadline.hasExpired() && !xcb_connection_has_error(m_connection)) {
        readEvents();
        if (!m_probeAnswered)
            QThread::msleep(2);
    }
    return m_probeAnswered;
}

void X11Windows::readEvents()
{
    // The atoms are looked up before the loop; waiting for these replies also reads in events that
    // have already arrived.
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom("_NET_STARTUP_INFO");
    while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
        const Reply<xcb_generic_event_t> event(raw);
        // The top bit marks events sent by another client, as client messages are, and has to be
        // masked off for the cases to match. Errors of unchecked requests arrive here with type 0
        // and are dropped.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(raw);
            if (property->window == m_probe && property->atom == extents && property->state == XCB_PROPERTY_NEW_VALUE)
                m_probeAnswered = true;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            // A message comes in pieces of 20 bytes, the last one ending with a zero byte.
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(raw);
            if (message->format != 8 || (message->type != begin && message->type != more))
                break;
            // A new beginning discards whatever is left of an unfinished message.
            if (message->type == begin)
                m_startupMessage.clear();
            const QByteArray piece(reinterpret_cast<const char *>(message->data.data8), 20);
            const qsizetype end = piece.indexOf('\0');
            // A text of 45 bytes arrives as 20, 20 and 5 bytes followed by the zero. Only the
            // piece with the zero completes the message, and what follows the zero is padding.
            m_startupMessage += end < 0 ? piece : piece.left(end);
            if (end >= 0) {
                m_startupMessages.append(QString::fromUtf8(m_startupMessage));
                m_startupMessage.clear();
            }
            break;
        }
        default:
            break;
        }
    }
}

QStringList X11Windows::startupMessages()
{
    // A round trip brings in what the server has sent so far.
    const Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    readEvents();
    // Hands the list over and leaves it empty, so a message is returned once. Messages that
    // windowManagerCaughtUp() came across are included, and an unfinished one waits for a later
    // call.
    return std::exchange(m_startupMessages, {});
}

namespace {
bool xdotool(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display is set for the child alone, as TestEnvironment::isolate() removes DISPLAY from
    // the test's own environment.
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral("xdotool"), arguments);
    // A missing xdotool also ends here as false, because waitForFinished() fails for a process
    // that did not start.
    return tool.waitForFinished(answerDeadlineMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
}

bool X11Windows::drag(QPoint from, QPoint to)
{
    // Past the window manager's threshold first, then on to the end, as a hand moves; each step
    // once the window manager has taken in the one before (it grabs the pointer at the press).
    const QPoint start = from + QPoint(10, 10);
    const auto move = [](QPoint p) {
        return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
    };
    // A drag from (200, 15) to (500, 300) moves to (200, 15), presses, moves to (210, 25), then to
    // (500, 300), and releases. Each step is an xdotool run of its own, so that drag() can wait in
    // between.
    const QList<QStringList> steps{move(from),
                                   {QStringLiteral("mousedown"), QStringLiteral("1")},
                                   move(start),
                                   move(to),
                                   {QStringLiteral("mouseup"), QStringLiteral("1")}};
    for (const QStringList &step : steps) {
        if (!xdotool(m_display, step) || !windowManagerCaughtUp())
            return false;
    }
    return true;
}

bool X11Windows::key(const QString &keys)
{
    // Unlike drag(), this does not wait for the window manager; a caller that depends on the
    // effect has to wait for it.
    return xdotool(m_display, {QStringLiteral("key"), keys});
}

void X11Windows::close(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // a pager or the window manager's own button: the user asked
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    // Sends the request out of xcb's buffer without waiting, so the window may still exist when
    // this returns.
    xcb_flush(m_connection);
}
