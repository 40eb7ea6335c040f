#include "ui/kit/WindowPlacement.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

void WindowPlacement::apply(QWidget *window)
{
    window->installEventFilter(new WindowPlacement(window));
}

WindowPlacement::WindowPlacement(QWidget *window)
    : QObject(window)
    , m_window(window)
{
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

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            fit();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager framed the window after it was first shown: fit it with its
            // frame, once; after that the window is where its user put it.
            if (!m_framed && m_window->isVisible() && frameMargins() != m_margins) {
                m_framed = true;
                fit();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::fit()
{
    QScreen *target = screen();
    if (!target || m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (!m_shown)
        m_minimum = m_window->minimumSize();
    m_margins = frameMargins();
    const QRect area = target->availableGeometry();
    const QSize room = area.size().shrunkBy(m_margins);
    // Where the screen is smaller than the window's minimum, the window goes below it, so that all
    // of it can be reached.
    m_window->setMinimumSize(m_minimum.boundedTo(room));
    const QSize size = fitted(m_window->size(), m_minimum, room).boundedTo(m_window->maximumSize());
    QRect frame(m_window->pos(), size.grownBy(m_margins));
    if (!m_shown)
        frame.moveCenter(area.center());
    if (m_window->screen() != target)
        m_window->setScreen(target);
    frame = inside(frame, area);
    m_shown = true;
    m_window->resize(size);
    m_window->move(frame.topLeft());
}

QScreen *WindowPlacement::screen() const
{
    // It opens where the pointer is; once placed it stays on the screen under its middle.
    if (m_shown) {
        if (QScreen *holder = QGuiApplication::screenAt(m_window->frameGeometry().center()))
            return holder;
    }
    if (QScreen *pointed = QGuiApplication::screenAt(QCursor::pos()))
        return pointed;
    return m_window->screen();
}

QMargins WindowPlacement::frameMargins() const
{
    const QWindow *handle = m_window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}
