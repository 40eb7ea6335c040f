#pragma once

#include "core/OnboardingFlow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppModel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QueuedRefresh;

// The first-run set-up flow: welcome with the sign-in, languages, microphone and, for a
// congregation that pays the AI vendor with its own key, the translation key. It resumes at the
// step remembered in the OnboardingStep preference (with OnboardingOwnKey choosing the list),
// offers Back and a main button, and on the last step turns on login at start-up and finishes
// set-up. It shows its first step once the Keychain has told whether this computer holds a
// device token.
class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    using Step = OnboardingFlow::Step;

    explicit OnboardingView(AppModel *model, QWidget *parent = nullptr);

    // Whether the flow has found its step (the stored device token has been read).
    bool resumed() const { return m_resumed; }
    Step step() const { return m_step; }
    bool ownKey() const { return m_ownKey; }
    // The active list of steps.
    QList<Step> steps() const;
    bool isLast() const;
    bool canContinue() const;
    QString buttonTitle() const;

    // Moves within the active list, never back to welcome nor past the last step; saves the profile.
    void move(int offset);
    // The main button: the next step, or on the last one finishing set-up (once).
    void next();

    // The current step's page.
    QWidget *content() const { return m_content; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *mainButton() const { return m_main; }

private:
    void resume();
    void setStep(Step step);
    void signedIn(bool ownKey);
    void showStep();
    void refresh();

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    Step m_step = Step::welcome;
    bool m_resumed = false;
    bool m_ownKey;
    bool m_finished = false;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QStackedWidget *m_bottom;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_back;
    QPushButton *m_main;
    QPointer<QWidget> m_content;
};
