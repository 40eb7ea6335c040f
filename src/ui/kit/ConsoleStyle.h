#pragma once

#include <QProxyStyle>

// The console's look over the desktop's style: push buttons get room beside their text (Fusion
// leaves 2-3 px once the text is longer than its minimum width), and a default or flat button
// shows the keyboard's focus (Fusion draws a default one alike focused or not, a flat one without
// any focus).
class ConsoleStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the desktop's default style, or over `base` (taken over).
    explicit ConsoleStyle(QStyle *base = nullptr);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
