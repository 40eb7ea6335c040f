#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Where a weston started with --debug shows each surface, as its scene graph tells it
// (weston-debug scene-graph): the truth about windows that a Wayland client cannot learn itself.
class WestonScene {
public:
    struct View {
        QString description; // "top-level window 'Vorlune' of vorlune", "panel for output headless"
        QRect rect; // on the output, the window's decorations included
    };

    // Reads the scene now, on $WAYLAND_DISPLAY; false when weston did not tell it.
    bool read();

    const QList<View> &views() const { return m_views; }
    // The panel's place, if weston shows one.
    QRect panel() const;
    // The places of the top-level windows with that title.
    QList<QRect> windows(const QString &title) const;

private:
    QList<View> m_views;
};
