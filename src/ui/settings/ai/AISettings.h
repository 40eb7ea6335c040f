#pragma once

#include <QWidget>

class AppModel;
class ActivitySpinner;
class APIKeyGuide;
class FormSection;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QueuedRefresh;
class SymbolLabel;
class ViewOperation;

// The settings window's "AI" tab, for a congregation that pays the AI vendor itself: whether the
// stored key works, a field to test and store a new one, how to get one, and the translation
// model the engine uses.
class AISettings final : public QWidget {
    Q_OBJECT
public:
    explicit AISettings(AppModel *model, QWidget *parent = nullptr);

private:
    void refresh();
    void showKeyState();
    void showQuality();
    void save();
    void qualityChosen(int index);

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    ActivitySpinner *m_checking;
    SymbolLabel *m_working;
    QLabel *m_stateText;
    QLineEdit *m_key;
    QPushButton *m_save;
    QLabel *m_keyError;
    QToolButton *m_guideToggle;
    APIKeyGuide *m_guide;
    FormSection *m_translation;
    QComboBox *m_quality;
    ViewOperation *m_saving;
    ViewOperation *m_qualityChange;
};
