#pragma once

#include <QWidget>

class ActivitySpinner;
class AppModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QueuedRefresh;
class SymbolLabel;
class ViewOperation;

// The first-run page of a congregation that pays the AI vendor itself: how to get a key, a
// field to test and store it, and whether the stored key works.
class ClaudeStep final : public QWidget {
    Q_OBJECT
public:
    explicit ClaudeStep(AppModel *model, QWidget *parent = nullptr);

private:
    void refresh();
    void save();

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QLineEdit *m_key;
    QPushButton *m_save;
    ActivitySpinner *m_checking;
    SymbolLabel *m_works;
    QLabel *m_error;
    ViewOperation *m_saving;
};
