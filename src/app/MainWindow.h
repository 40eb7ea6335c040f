#pragma once

#include <QWidget>

class AppModel;
class QMenuBar;
class RootView;

// The console's main window ("main"): the root view at 1100 × 780 to begin with, never smaller
// than 760 × 560, below the menu bar when there is one; on a smaller screen it opens at the size
// the screen has room for, wholly on it. Closing it only hides it; the console goes on in the tray.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(AppModel &model, QWidget *parent = nullptr);

    RootView *rootView() const { return m_root; }
    // Places the menu bar above the root view; the window takes ownership.
    void setMenuBar(QMenuBar *menuBar);
    // Shows the window, restores it when minimised, and brings it to the front.
    void bringForward();

private:
    RootView *m_root;
};
