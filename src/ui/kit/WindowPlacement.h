#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Keeps a window on the screen it opens on. Each time it is shown it takes the size it has (its
// first size, or the one it was last given), no larger than the screen's available area with the
// window's frame, yet never below its own minimum where that area has room for it; then it is
// moved wholly onto the area: centred the first time, the least way from where it was after.
// When the window manager's frame becomes known only after the first showing, the window is fitted
// again with it, once. A maximised or full-screen window is left as it is.
class WindowPlacement final : public QObject {
    Q_OBJECT
public:
    static void apply(QWidget *window);

    // `wanted` in `room`: no larger than the room, and no smaller than `minimum` where the room is
    // large enough for it.
    static QSize fitted(QSize wanted, QSize minimum, QSize room);
    // Where a frame of `frame`'s size goes on `area`: where it is when it lies wholly inside,
    // else moved the least way in (its top left corner inside when it is larger than the area).
    static QRect inside(QRect frame, QRect area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowPlacement(QWidget *window);
    void fit();
    QScreen *screen() const;
    QMargins frameMargins() const;

    QWidget *m_window;
    QSize m_minimum;
    QMargins m_margins;
    bool m_shown = false;
    bool m_framed = false;
};
