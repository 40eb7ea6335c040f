#pragma once

#include <QWidget>

class QVBoxLayout;

// A settings pane's grouped form: sections stacked from the top in a scroll area.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget *parent = nullptr);

    // Appends a section or another widget (such as a line of text between sections).
    void add(QWidget *widget);

private:
    QVBoxLayout *m_stack;
};
