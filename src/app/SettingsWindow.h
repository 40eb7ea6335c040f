#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;

// The settings window. Its content (the settings view) starts as a placeholder naming the view
// to come. Each time the window opens it refreshes the billing state.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppModel &model, QWidget *parent = nullptr);

    // Replaces the content; the window takes ownership and deletes the one replaced.
    void setView(QWidget *view);
    QWidget *view() const { return m_view; }

    // Shows the window, or brings it forward when it is already open.
    void open();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppModel &m_model;
    QPointer<QWidget> m_view;
};
