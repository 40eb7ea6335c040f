#pragma once

#include "ui/kit/Typography.h"

#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

// A red strip across the window that stands while there is something to say and is hidden
// otherwise: a symbol, the text (always plain text) and any buttons at its end. A light banner is
// a pale red band with a red symbol and ordinary text; a strong one is solid red with white.
class Banner : public QWidget {
    Q_OBJECT
public:
    enum class Tone { Light, Strong };

    Banner(const QString &symbol, Tone tone, TextStyle style, QWidget *parent = nullptr);

    // A button at the banner's end, in the order added.
    QPushButton *addButton(const QString &name, const QString &text);
    // The text to show, or none to hide the banner.
    void setText(const std::optional<QString> &text);
    // The text shown; empty while the banner is hidden.
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
    QLabel *m_text;
    QHBoxLayout *m_row;
};
