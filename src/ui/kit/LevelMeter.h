#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QTimer;

// A sound level as a filled capsule 8 px high: empty at -60 dBFS and below, full at 0 dBFS and
// above, linear in dB between; red above -6 dBFS, green otherwise. Named "Input level".
class LevelMeter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double fraction READ fraction)
public:
    explicit LevelMeter(QWidget *parent = nullptr);

    // When animated, a new level glides there over 0.1 s, drawn at a bounded frame rate;
    // otherwise it shows at once.
    void setAnimated(bool on);
    // Drawn over the window's own background, so a new level repaints the meter alone and
    // nothing behind it. Only where the meter sits on the plain window background.
    void setOpaque(bool on);
    void setDb(double db);

    double db() const { return m_db; }
    // The target fill, 0 to 1, of the level last set.
    double fraction() const { return fraction(m_db); }
    // The fill drawn now; it trails fraction() while a change animates.
    double shownFraction() const { return m_shown; }
    bool isRed() const { return fraction() > 0.9; }

    static double fraction(double db);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void nextFrame();
    void showFill(double fraction);

    double m_db = -80;
    double m_shown = 0; // the fill being drawn, which trails the target while animating
    double m_from = 0;
    bool m_animated = false;
    bool m_opaque = false;
    QTimer *m_frames;
    QElapsedTimer m_glide;
};
