#pragma once

#include <QProxyStyle>

// The console's look over the desktop's style: push buttons get room beside their text (Fusion
// leaves 2-3 px once the text is longer than its minimum width).
class ConsoleStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the desktop's default style, or over `base` (taken over).
    explicit ConsoleStyle(QStyle *base = nullptr);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};
