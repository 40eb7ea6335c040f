#include "ui/kit/WindowPlacement.h"

#include "system/FrameExtents.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
// The frame the window manager last announced around any of the application's windows: windows
// of one kind share their frame.
std::optional<QMargins> &lastAnnounced()
{
    static std::optional<QMargins> frame;
    return frame;
}

bool wayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}

void WindowPlacement::apply(QWidget *window)
{
    window->installEventFilter(new WindowPlacement(window));
}

WindowPlacement::WindowPlacement(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    if (FrameExtents *extents = FrameExtents::x11()) {
        connect(extents, &FrameExtents::changed, this, [this](WId native) {
            if (m_window->internalWinId() == native)
                framed();
        });
    }
}

QSize WindowPlacement::fitted(QSize wanted, QSize minimum, QSize room)
{
    return wanted.boundedTo(room).expandedTo(minimum.boundedTo(room));
}

QRect WindowPlacement::inside(QRect frame, QRect area)
{
    const int x = std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1));
    return QRect(QPoint(x, y), frame.size());
}

QRect WindowPlacement::usable(QRect available, bool panelsLeftOut)
{
    return panelsLeftOut ? available : available.adjusted(0, std::min(panelRoom, available.height() / 4), 0, 0);
}

WindowPlacement::Placed WindowPlacement::place(QRect client, QSize minimum, QSize maximum, QMargins frame, QRect area,
                                               bool centre)
{
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    // Where the screen is smaller than the window's minimum, the window goes below it, so that all
    // of it can be reached.
    const QSize bound = minimum.boundedTo(room);
    const QSize size = fitted(client.size(), minimum, room).boundedTo(maximum);
    QRect outer(client.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    if (centre)
        outer.moveCenter(area.center());
    outer = inside(outer, area);
    return {QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size), bound};
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        placeWindow(m_window->geometry(), !m_shown);
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::framed()
{
    const std::optional<QMargins> announced = FrameExtents::x11()->read(m_window->windowHandle());
    if (!announced)
        return;
    m_known = announced;
    lastAnnounced() = announced;
    // Placed with another frame and not moved since: placed again with this one. A window its user
    // moved or resized stays as it is.
    if (m_window->isVisible() && *announced != m_counted && m_window->geometry() == m_placed)
        placeWindow(m_asked, m_centred);
}

QMargins WindowPlacement::frame()
{
    if (FrameExtents *extents = FrameExtents::x11()) {
        if (const std::optional<QMargins> announced = extents->read(m_window->windowHandle())) {
            m_known = announced;
            lastAnnounced() = announced;
            return *announced;
        }
        // Announced when the window manager has framed the window (again) or answered this.
        extents->request(m_window->windowHandle());
        if (m_known)
            return *m_known;
        if (lastAnnounced())
            return *lastAnnounced();
        return extents->windowManagerRuns() ? typicalFrame : QMargins();
    }
    // Elsewhere the platform knows the frame it draws itself (Wayland's decorations) once it drew
    // it; a compositor's own frame, or one not drawn yet, is not known.
    const QWindow *handle = m_window->windowHandle();
    const QMargins drawn = handle ? handle->frameMargins() : QMargins();
    if (!drawn.isNull())
        return drawn;
    return wayland() ? typicalFrame : QMargins();
}

void WindowPlacement::placeWindow(QRect asked, bool centre)
{
    QScreen *target = screen();
    if (!target || m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (!m_shown)
        m_minimum = m_window->minimumSize();
    const QMargins counted = frame();
    // Wayland tells a window nothing of the panels on its output.
    const QRect available = target->availableGeometry();
    const QRect area = usable(available, !wayland() || available != target->geometry());
    const Placed placed = place(asked, m_minimum, m_window->maximumSize(), counted, area, centre);
    m_shown = true;
    m_asked = asked;
    m_counted = counted;
    m_centred = centre;
    m_placed = placed.client;
    if (m_window->screen() != target)
        m_window->setScreen(target);
    m_window->setMinimumSize(placed.minimum);
    // The client's own position: the window manager keeps the client there and frames it around.
    m_window->setGeometry(placed.client);
    // A fixed size may not take the size given.
    m_placed = m_window->geometry();
}

QScreen *WindowPlacement::screen() const
{
    // It opens where the pointer is; once placed it stays on the screen under its middle.
    if (m_shown) {
        if (QScreen *holder = QGuiApplication::screenAt(m_window->geometry().center()))
            return holder;
    }
    if (QScreen *pointed = QGuiApplication::screenAt(QCursor::pos()))
        return pointed;
    return m_window->screen();
}
