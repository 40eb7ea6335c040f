#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QDialog;

// A question shown inside its window, over the window's content, instead of in a window of its
// own: window managers offer to minimise and maximise a window of its own (and minimising one took
// the window it belongs to along), and Wayland's decorations draw those buttons on every window.
// The content is dimmed and out of the pointer's and the keyboard's reach until the question
// closes; the question sits in the middle, and the sheet goes with it.
class Sheet final : public QWidget {
    Q_OBJECT
public:
    // Shows `question` (a dialog not shown yet) inside `window`, a top-level widget.
    static Sheet *open(QWidget *window, QDialog *question);

    QDialog *question() const { return m_question; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Sheet(QWidget *window, QDialog *question);
    ~Sheet() override;
    void centre();

    QDialog *m_question;
    // What the sheet put out of reach, given back when it goes.
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_focus;
};
