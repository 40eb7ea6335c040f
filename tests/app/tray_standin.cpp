// A desktop tray for the tests, started after the console as a panel that comes late would be.
//
//   tray_standin watcher            serves org.kde.StatusNotifierWatcher on the session bus with a
//                                   host registered; prints "item <service> <icon name>" for each
//                                   icon that registers
//   tray_standin xembed [#rrggbb]   owns the X11 system tray selection of $DISPLAY's screen, naming
//                                   the colour for its icons if given; prints "dock <window>" for
//                                   each icon that asks to be embedded
//
// Prints "ready" once it serves. SIGTERM ends it as a panel that quits ends.

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Output into a pipe is buffered in blocks, so without the flush a test waiting for a line would
// not see it in time.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
}

// Serves the interface named below through its slots and properties. QDBusContext gives a slot the
// caller's message and connection. A registration takes two steps: the slot notes the owner and
// asks the item for its icon name, and the "item" line is printed when the answer comes.
class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // True from the start, without any host having registered, because an application may hold
    // back its icon while this is false.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        // An item names its service, or only its object path on the caller's own connection.
        const QString owner = service.startsWith(u'/') ? message().service() : service;
        // A service ":1.42" is asked at /StatusNotifierItem; a service "/my/item" is itself the
        // path, and the owner is then the sender's bus name.
        const QString path = service.startsWith(u'/') ? service : QStringLiteral("/StatusNotifierItem");
        m_items.append(owner);
        QDBusMessage get = QDBusMessage::createMethodCall(owner, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconName");
        // The call must not block: the item may still be waiting for the reply to its own
        // registration, and each side would then wait for the other. After 10 seconds the call
        // finishes with an error.
        auto *answer = new QDBusPendingCallWatcher(connection().asyncCall(get, 10000), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [owner](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            // An error or an unexpected answer falls through these conversions to an empty string,
            // printed as "-", so the line still has its third word.
            const QString name = finished->reply().arguments().value(0).value<QDBusVariant>().variant().toString();
            say(QStringLiteral("item %1 %2").arg(owner, name.isEmpty() ? QStringLiteral("-") : name));
        });
    }
    // Accepted and ignored, so a host that registers gets a normal reply.
    void RegisterStatusNotifierHost(const QString &) { }

private:
    QStringList m_items;
};

namespace {
// Looks a name up on the server and creates the atom if it does not exist yet, so NONE means that
// the request failed. The reply belongs to the caller, and free() accepts the null of a failure.
// Each call waits for the server.
xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// Becomes the tray in a fixed order: create the window, give it the colours, take the selection,
// announce it, then watch for dock requests. The colours come before the selection, so an icon
// that finds the owner finds them already set.
int serveXembed(QCoreApplication &application, const QString &colour)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(connection)) {
        say(QStringLiteral("no display"));
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The iterator starts at screen 0; a display of ":0.1" gives screenNumber 1 and one step.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_window_t tray = xcb_generate_id(connection);
    // The window is never mapped; it serves only to own the selection and to be the address for
    // dock requests.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, tray, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    const xcb_atom_t opcode = atom(connection, "_NET_SYSTEM_TRAY_OPCODE");
    if (!colour.isEmpty()) {
        const QColor normal(colour);
        uint32_t colours[12];
        // The property holds four colours of three channels, here all the same. The factor 257
        // widens 8 bits to 16: 255 becomes 65535 and 128 becomes 32896.
        for (int i = 0; i < 4; ++i) {
            colours[3 * i] = uint32_t(normal.red()) * 257;
            colours[3 * i + 1] = uint32_t(normal.green()) * 257;
            colours[3 * i + 2] = uint32_t(normal.blue()) * 257;
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, tray, atom(connection, "_NET_SYSTEM_TRAY_COLORS"),
                            XCB_ATOM_CARDINAL, 32, 12, colours);
    }
    xcb_set_selection_owner(connection, tray, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root;
    manager.type = atom(connection, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = tray;
    // Sent to the root window, where clients that started before the tray listen for a MANAGER
    // message to learn that one has come.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
    xcb_flush(connection);

    const auto read = [connection, opcode] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The top bit marks events that another client sent, so it is masked off before the
            // type is compared.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->type == opcode && message->data.data32[1] == 0) // SYSTEM_TRAY_REQUEST_DOCK
                    say(QStringLiteral("dock %1").arg(message->data.data32[2]));
            }
            std::free(event);
        }
        // The poll returns null for an empty queue and for a broken connection alike, so the loss
        // of the display is checked separately and ends the event loop with 1.
        if (xcb_connection_has_error(connection))
            QCoreApplication::exit(1);
    };
    QSocketNotifier events(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    QObject::connect(&events, &QSocketNotifier::activated, read);
    // The atom lookups above may already have read events into xcb's own queue, and the descriptor
    // does not signal those again, so the queue is emptied once before waiting.
    read();
    say(QStringLiteral("ready"));
    const int code = application.exec();
    xcb_disconnect(connection);
    return code;
}

int serveWatcher(QCoreApplication &application)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    // The object is registered before the name, so a client that sees the name appear also finds
    // the object behind it.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        || !bus.registerService(service)) {
        say(QStringLiteral("cannot serve ") + service);
        return 1;
    }
    // Tells applications already on the bus that a host is present, so they need not ask for the
    // property again.
    bus.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), service,
                                        QStringLiteral("StatusNotifierHostRegistered")));
    say(QStringLiteral("ready"));
    return application.exec();
}
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("watcher"))
        return serveWatcher(application);
    if (mode == QLatin1String("xembed"))
        return serveXembed(application, arguments.value(2));
    // An unknown or absent mode ends with 2, apart from the 1 that means the tray could not be
    // served.
    std::fprintf(stderr, "usage: tray_standin watcher | xembed [#rrggbb]\n");
    return 2;
}

#include "tray_standin.moc"
