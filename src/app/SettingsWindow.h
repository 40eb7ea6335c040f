#pragma once

#include <QWidget>

class AppModel;
class SettingsView;

// The settings window ("settings"), sized to its content, the settings view, and opened wholly on
// the screen. Escape or Ctrl+W closes it.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppModel &model, QWidget *parent = nullptr);

    SettingsView *view() const { return m_view; }

    // Shows the window, or brings it forward when it is already open.
    void open();

private:
    SettingsView *m_view;
};
