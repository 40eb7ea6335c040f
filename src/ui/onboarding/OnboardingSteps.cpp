#include "ui/onboarding/OnboardingSteps.h"

#include "ui/onboarding/SignInStep.h"
#include "ui/onboarding/StepTitle.h"

namespace {
// A step still to come: its heading, with a note that Continue goes on without it.
QWidget *comingStep(const QString &title)
{
    return new StepTitle(title, QStringLiteral("This step comes with a later version. Press Continue."));
}
}

QWidget *OnboardingSteps::create(OnboardingFlow::Step step, AppModel *model)
{
    using Step = OnboardingFlow::Step;
    switch (step) {
    case Step::welcome: return new SignInStep(model);
    case Step::languages: return comingStep(QStringLiteral("Languages"));
    case Step::microphone: return comingStep(QStringLiteral("Microphone"));
    case Step::claude: return comingStep(QStringLiteral("Your translation key"));
    }
    return nullptr;
}
