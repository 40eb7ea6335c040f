/*
 * Shows the onboarding view for a test and hands out its current sign-in step.
 */
#pragma once

#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/SignInStep.h"

#include <QVBoxLayout>
#include <QWidget>

class AppModel;

// The first-run flow in a window of the main window's size.
class FlowWindow {
public:
    explicit FlowWindow(AppModel &model)
        : view(new OnboardingView(&model, &window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(1100, 780);
        window.show();
    }
    // Null while the view's content is another step.
    SignInStep *signIn() const { return qobject_cast<SignInStep *>(view->content()); }

    // Must stay declared before view, whose initializer already takes its address as the parent.
    QWidget window;
    OnboardingView *view;
};
