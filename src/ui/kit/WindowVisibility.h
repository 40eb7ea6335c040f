#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Tells whether the window holding a view can be seen: shown, not minimised and exposed (a
// window covered by others may still count as seen). It reports when the view enters a window,
// when it leaves one (false), and when the window's visibility changes; each report is delivered
// one turn of the event loop later, never inside the window's own event handling.
class WindowVisibility : public QObject {
    Q_OBJECT
public:
    // Watches the window of `view`, and follows the view into another window; owned by the view.
    explicit WindowVisibility(QWidget *view);

    // Whether the view's window can be seen now.
    bool isVisible() const;

Q_SIGNALS:
    void changed(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void watchHandle();
    void report(bool always);

    QWidget *m_view;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_reported = false;
    bool m_last = false;
};
