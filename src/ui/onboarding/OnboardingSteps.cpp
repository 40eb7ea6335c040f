/*
 * Builds the page widget for an onboarding step; it has no parent yet, so the caller takes it
 * over.
 */
#include "ui/onboarding/OnboardingSteps.h"

#include "ui/onboarding/ClaudeStep.h"
#include "ui/onboarding/LanguagesStep.h"
#include "ui/onboarding/MicrophoneStep.h"
#include "ui/onboarding/SignInStep.h"

QWidget *OnboardingSteps::create(OnboardingFlow::Step step, AppModel *model)
{
    using Step = OnboardingFlow::Step;
    switch (step) {
    case Step::welcome:
        return new SignInStep(model);
    case Step::languages:
        return new LanguagesStep(model);
    case Step::microphone:
        return new MicrophoneStep(model);
    case Step::claude:
        return new ClaudeStep(model);
    }
    // Reached only with a value outside the four cases above.
    return nullptr;
}
