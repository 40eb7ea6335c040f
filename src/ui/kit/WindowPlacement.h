#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QScreen;
class QWidget;

// Keeps a window, frame included, on the screen it opens on. Each time it is shown it takes the
// size it has (its first size, or the one it was last given), no larger than the screen's
// available area less the frame, yet never below its own minimum where that area has room for it;
// then its frame is moved wholly onto the area: centred the first time, the least way from where
// it was after. The frame counted is the one the window manager announces, or, until it is known,
// the one it drew around this window last time or around another one; where nothing is known yet
// but something draws a frame, a typical one. Under Wayland, which reports the whole output as
// available, room for a panel is left too. When the window manager announces the frame after the
// window was placed, the window is placed again with it, unless its user moved or resized it
// meanwhile: a window stays where its user drops it until it is shown again. A maximised or
// full-screen window is left as it is.
class WindowPlacement final : public QObject {
    Q_OBJECT
public:
    static void apply(QWidget *window);

    // Room left for a window manager's frame whose extents are not known yet.
    static constexpr QMargins typicalFrame{8, 40, 8, 8};
    // Room left for a panel on a screen whose available area does not leave it out.
    static constexpr int panelRoom = 48;

    // `wanted` in `room`: no larger than the room, and no smaller than `minimum` where the room is
    // large enough for it.
    static QSize fitted(QSize wanted, QSize minimum, QSize room);
    // Where a frame of `frame`'s size goes on `area`: where it is when it lies wholly inside,
    // else moved the least way in (its top left corner inside when it is larger than the area).
    static QRect inside(QRect frame, QRect area);
    // The part of a screen's available area a window may take: all of it where the platform
    // leaves the desktop's panels out of it, else all but a panel's room at the top.
    static QRect usable(QRect available, bool panelsLeftOut);

    struct Placed {
        QRect client; // the window's own geometry, without the frame
        QSize minimum; // its minimum size on this area
    };
    // The window's geometry for a frame of `frame` on `area`: `client` is where it is and its
    // size, `minimum` and `maximum` its own bounds; centred on the area when `centre`.
    static Placed place(QRect client, QSize minimum, QSize maximum, QMargins frame, QRect area, bool centre);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowPlacement(QWidget *window);
    // Places the window, asked to be where and as large as `asked`, with the frame known now.
    void placeWindow(QRect asked, bool centre);
    void framed();
    QScreen *screen() const;
    // The frame to count now.
    QMargins frame();

    QWidget *m_window;
    QSize m_minimum;
    bool m_shown = false;
    // The frame last announced for this window.
    std::optional<QMargins> m_known;
    // The last placement: the geometry it was asked to place, the frame it counted, the geometry
    // it gave, and whether it centred.
    QRect m_asked;
    QMargins m_counted;
    QRect m_placed;
    bool m_centred = false;
};
